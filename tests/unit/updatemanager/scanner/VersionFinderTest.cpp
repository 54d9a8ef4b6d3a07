/*
 * Checks the version finders singly and combined in a set, using PE images with chosen version
 * numbers, JSON files and registry values, and then the expansion of folder placeholders.
 * RunFinder turns a finder's return value and two output arguments into an Outcome, so a test can
 * tell a missing item, a present item without a version and a found version apart. Registry tests
 * write their values through WriteStore, which feeds the POSIX backend's store file or the real
 * registry on Windows.
 */
#include "updatemanager/src/scanner/ExpandFolderPlaceholders.h"
#include "updatemanager/src/scanner/FileVersionResource.h"
#include "updatemanager/src/scanner/JsonVersionFinder.h"
#include "updatemanager/src/scanner/RegKeyVersionFinder.h"
#include "updatemanager/src/scanner/VersionFinderSet.h"

#include "platform/TextConversion.h"
#include "tests/support/KnownFolderValues.h"
#include "tests/support/PeImage.h"
#include "tests/support/RegistryTool.h"
#include "tests/support/TempDir.h"
#include "tests/support/LogCapture.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Corvane::UpdateManager;
using Corvane::Platform::NarrowToWide;
using LogRecorder = TestSupport::LogCapture;
using TestSupport::ScopedEnvironment;
using TestSupport::TempDir;
using TestSupport::WriteFile;

namespace fs = boost::filesystem;

namespace {

void WriteExecutable(const fs::path& inPath, std::uint16_t inMajor, std::uint16_t inMinor, std::uint16_t inBuild,
                     std::uint16_t inRevision)
{
    TestSupport::PeImageOptions options;
    options.mFileVersion[0] = inMajor;
    options.mFileVersion[1] = inMinor;
    options.mFileVersion[2] = inBuild;
    options.mFileVersion[3] = inRevision;
    fs::create_directories(inPath.parent_path());
    WriteFile(inPath, TestSupport::BuildPeImage(options).mBytes);
}

// found says that a version was obtained, while exists says that the item itself is there, which
// can be true without a version. version is the text as the finder left it.
struct Outcome {
    bool found;
    bool exists;
    std::string version;
};

// The version starts as a marker text, so a test can see whether the finder wrote to it or left it
// alone.
Outcome RunFinder(VersionFinder& ioFinder, const std::string& inVersionBefore = "before")
{
    Outcome outcome{false, false, inVersionBefore};
    outcome.found = ioFinder.FindVersion(outcome.version, outcome.exists);
    return outcome;
}

} // namespace

class VersionFinderTest : public ::testing::Test
{
protected:
    std::string PathOf(const std::string& inName) const { return (mFolder.Path() / inName).string(); }

    // The JSON finder names its file with forward slashes.
    std::string JsonPathOf(const std::string& inName) const
    {
        std::string path = PathOf(inName);
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    }

    // As a member of the base class the folder is built before the members of derived fixtures,
    // which may use its path in their own initialisers.
    TempDir mFolder;
    LogRecorder mLog;
};

// The four numbers in the order they appear in the version, and the text they should be read back
// as.
struct ResourceCase {
    std::uint16_t fields[4];
    const char* text;
};

// Has no log or folder of its own because it calls the reading function directly; the test makes
// the folder it needs.
class FileVersionText : public ::testing::TestWithParam<ResourceCase> {};

// Only the low 8 bits of the two upper numbers count.
TEST_P(FileVersionText, KeepsLowEightBitsOfTheUpperNumbers)
{
    TempDir folder;
    const auto& fields = GetParam().fields;
    WriteExecutable(folder.Path() / "app.exe", fields[0], fields[1], fields[2], fields[3]);
    std::string version;
    ASSERT_TRUE(ReadFileVersionResource(NarrowToWide((folder.Path() / "app.exe").string()), version));
    EXPECT_EQ(version, GetParam().text);
}

// 300 is 256 + 44, so it reads as 44 in either of the first two places. The last two places keep
// all 16 bits, as 65535 and 300 show.
INSTANTIATE_TEST_SUITE_P(Cases, FileVersionText, ::testing::Values(
    ResourceCase{{1, 2, 3, 4}, "1.2.3.4"},
    ResourceCase{{300, 2, 3, 4}, "44.2.3.4"},
    ResourceCase{{1, 300, 65535, 300}, "1.44.65535.300"}));

TEST_F(VersionFinderTest, FileFinderReadsTheVersionResource)
{
    WriteExecutable(PathOf("app.exe"), 1, 2, 3, 4);
    FileVersionFinder finder(PathOf("app.exe"));
    const Outcome outcome = RunFinder(finder);
    EXPECT_TRUE(outcome.found);
    EXPECT_TRUE(outcome.exists);
    EXPECT_EQ(outcome.version, "1.2.3.4");
    EXPECT_EQ(mLog.Count("debug", "FileVersion: Found version 1.2.3.4 for item " + PathOf("app.exe")), 1u);
}

// exists just asks whether the path is there, so a folder counts although no version can be read
// from it.
TEST_F(VersionFinderTest, FileFinderOnAFolderOrMissingFileFindsNothing)
{
    FileVersionFinder folder(mFolder.Path().string());
    const Outcome onFolder = RunFinder(folder);
    EXPECT_FALSE(onFolder.found);
    EXPECT_TRUE(onFolder.exists);
    EXPECT_EQ(onFolder.version, "before") << "left as it was";

    FileVersionFinder missing(PathOf("missing.exe"));
    const Outcome onMissing = RunFinder(missing);
    EXPECT_FALSE(onMissing.found);
    EXPECT_FALSE(onMissing.exists);
}

// version is the text expected after the run; "before" means that the finder must not have touched
// it.
struct JsonCase {
    const char* what;
    const char* content;
    bool found;
    const char* version;
    const char* warning; // after "Bad json syntax in file '<path>': "; null for none
};

// Makes GoogleTest show the case's description in its output instead of the bytes of the struct.
// It is found through the argument's type, so it has to stay in the namespace of JsonCase.
void PrintTo(const JsonCase& inCase, std::ostream* ioOut) { *ioOut << inCase.what; }

// VersionFinderTest is already a Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class JsonFinder : public VersionFinderTest, public ::testing::WithParamInterface<JsonCase> {};

TEST_P(JsonFinder, ReadsTheTopLevelVersion)
{
    WriteFile(PathOf("info.json"), GetParam().content);
    JsonVersionFinder finder(PathOf("info.json"));
    const Outcome outcome = RunFinder(finder);
    EXPECT_EQ(outcome.found, GetParam().found);
    EXPECT_TRUE(outcome.exists);
    EXPECT_EQ(outcome.version, GetParam().version);
    const std::string prefix = "Bad json syntax in file '" + JsonPathOf("info.json") + "': ";
    const auto records = mLog.Records();
    // Counts by prefix first and by full text afterwards, so an additional syntax warning with
    // other wording fails the case too.
    const std::size_t warnings = std::count_if(records.begin(), records.end(), [&](const auto& inLine) {
        return inLine.level == "warning" && inLine.message.rfind(prefix, 0) == 0;
    });
    EXPECT_EQ(warnings, GetParam().warning ? 1u : 0u);
    if (GetParam().warning) {
        EXPECT_EQ(mLog.Count("warning", prefix + GetParam().warning), 1u);
    }
}

// An empty version is written over the marker but not reported as found, and it gives no warning.
// A version inside another object is not looked for, so the marker stays and the lookup error is
// logged.
INSTANTIATE_TEST_SUITE_P(Cases, JsonFinder, ::testing::Values(
    JsonCase{"found", R"({"name": "P", "version": "2.5.1"})", true, "2.5.1", nullptr},
    JsonCase{"empty version kept", R"({"version": ""})", false, "", nullptr},
    JsonCase{"nested version ignored", R"({"inner": {"version": "1.0"}})", false, "before", "No such node (version)"}));

TEST_F(VersionFinderTest, JsonFinderSyntaxErrorIsLoggedWithParserText)
{
    // The text ends where the value should start.
    WriteFile(PathOf("broken.json"), "{\"version\": ");
    JsonVersionFinder finder(PathOf("broken.json"));
    EXPECT_FALSE(RunFinder(finder).found);
    const auto records = mLog.Records();
    ASSERT_EQ(records.size(), 1u);
    // The path appears twice, once from the finder and once from the parser, whose message opens
    // with the file and line. What follows is the parser's wording and is not compared.
    EXPECT_EQ(records[0].message.rfind("Bad json syntax in file '" + JsonPathOf("broken.json") + "': " +
                                           JsonPathOf("broken.json") + "(1): ", 0), 0u)
        << records[0].message;
}

// The values in a registry export file: read through the POSIX backend's
// store, or imported into the system's registry by its own tool on Windows.
class RegKeyFinder : public VersionFinderTest
{
protected:
#ifdef _WIN32
    // Clearing before as well as after the test keeps values left by an interrupted run from being
    // read.
    RegKeyFinder() { RemoveTestKeys(); }
    ~RegKeyFinder() override { RemoveTestKeys(); }

    static void RemoveTestKeys()
    {
        // These two keys have to cover whatever WriteStore is given; a test that writes elsewhere
        // would leave its values in the user's real registry. The tool's result is ignored because
        // the keys may not be there to delete.
        for (const char* key : {"HKLM\\Software\\V", "HKCU\\Software\\V"}) {
            TestSupport::RunRegistryTool({"delete", key, "/f"});
        }
    }
#endif

    // Each call replaces the whole store file, while on Windows an import adds to what the
    // registry already holds.
    void WriteStore(const std::string& inLines)
    {
        const fs::path store = mFolder.Path() / "registry" / "store.reg";
        fs::create_directories(store.parent_path());
        // The first line is the header that the registry export format requires.
        WriteFile(store, "Windows Registry Editor Version 5.00\n\n" + inLines);
#ifdef _WIN32
        // A failed assertion ends this helper alone; the calling test goes on.
        ASSERT_EQ(TestSupport::RunRegistryTool({"import", "\"" + store.string() + "\""}), 0);
#endif
    }

    // A path as a string of the export file, its backslashes escaped.
    static std::string Quoted(std::string inPath)
    {
        // Doubles each backslash and steps over the pair just written, so C:\T becomes "C:\\T"
        // with the quotes.
        for (std::size_t at = inPath.find('\\'); at != std::string::npos; at = inPath.find('\\', at + 2)) {
            inPath.replace(at, 1, "\\\\");
        }
        return "\"" + inPath + "\"";
    }

    // Builds a new finder for each lookup, looking for app.exe in the given sub-folder of the
    // stored folder.
    Outcome Find(const std::wstring& inRegistry, const std::wstring& inSubFolder = L"bin")
    {
        RegKeyVersionFinder finder(inRegistry, L"app.exe", inSubFolder);
        return RunFinder(finder);
    }

    // Points the POSIX backend at the folder where WriteStore puts store.reg, so the name
    // "registry" has to agree in both places. The file need not exist yet when the variable is
    // set.
    ScopedEnvironment mStore{"UPDATER_REGISTRY", (mFolder.Path() / "registry").string().c_str()};
};

// The same key and value name are stored in both hives with different folders, and only the one
// under the local machine leads to a file.
TEST_F(RegKeyFinder, JoinsTheStoredFolderWithSubFolderAndFileName)
{
    WriteExecutable(PathOf("Product/bin/app.exe"), 7, 1, 0, 12);
    WriteStore("[HKEY_LOCAL_MACHINE\\Software\\V\\P]\n\"Dir\"=" + Quoted(PathOf("Product")) + "\n"
               "[HKEY_CURRENT_USER\\Software\\V\\P]\n\"Dir\"=" + Quoted(PathOf("Elsewhere")) + "\n");
    // The root name is accepted in lower case and kept as given. The text after the last backslash
    // becomes the value name and the rest the key.
    RegKeyVersionFinder finder(L"hkey_local_machine\\Software\\V\\P\\Dir", L"app.exe", L"bin");
    EXPECT_EQ(finder.KeyText(), L"hkey_local_machine\\Software\\V\\P");
    EXPECT_EQ(finder.ValueName(), L"Dir");
    const Outcome outcome = RunFinder(finder);
    EXPECT_TRUE(outcome.found);
    EXPECT_TRUE(outcome.exists);
    EXPECT_EQ(outcome.version, "7.1.0.12");
    EXPECT_EQ(mLog.Count("debug", "RegKeyVersion: Found version 7.1.0.12 for item hkey_local_machine\\Software\\V\\P/Dir"),
              1u);

    EXPECT_FALSE(Find(L"HKEY_CURRENT_USER\\Software\\V\\P\\Dir").exists) << "other hive, other folder";
    // Without a sub-folder the path is Product/app.exe, which was not written.
    EXPECT_FALSE(Find(L"HKEY_LOCAL_MACHINE\\Software\\V\\P\\Dir", L"").exists) << "no sub-folder: no file";
}

// Covers a number, an expandable string, a text of more than 4096 characters and a name that is
// not there.
TEST_F(RegKeyFinder, ValuesThatAreNotShortStringsAreNotRead)
{
    WriteExecutable(PathOf("app.exe"), 1, 0, 0, 0);
    WriteStore("[HKEY_LOCAL_MACHINE\\Software\\V]\n\"Number\"=dword:00000001\n\"Expand\"=hex(2):2f,00,00,00\n"
               "\"Long\"=" + Quoted(mFolder.Path().string() + std::string(4096, '/')) + "\n"
               "\"Short\"=" + Quoted(mFolder.Path().string()) + "\n");
    // Short holds the plain folder and is found, which shows that the file and key are in order
    // and that the refusals below come from the values themselves.
    EXPECT_TRUE(Find(L"HKEY_LOCAL_MACHINE\\Software\\V\\Short", L"").found);
    for (const wchar_t* value : {L"Number", L"Expand", L"Long", L"Missing"}) {
        const Outcome outcome = Find(std::wstring(L"HKEY_LOCAL_MACHINE\\Software\\V\\") + value, L"");
        EXPECT_FALSE(outcome.found);
        EXPECT_FALSE(outcome.exists);
    }
}

// The message itself holds a line break, and it is logged on another channel than the finders'
// own, so the record's fields are compared one by one.
TEST_F(RegKeyFinder, UnknownRootIsLoggedOnTheExternalChannel)
{
    EXPECT_FALSE(Find(L"HKEY_USERS\\Software\\V\\Dir").exists);
    const auto records = mLog.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].channel, "external");
    EXPECT_EQ(records[0].level, "error");
    EXPECT_EQ(records[0].message, "Reg Key is none of {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT}\n"
                                      " The registrykey could not be resolved.");
}

// A set replaces the caller's text with a settled one: "not_installed" when nothing exists,
// "unknown" when something exists but gave no text, and otherwise what a finder wrote.
TEST_F(VersionFinderTest, SetSettlesTheVersionText)
{
    WriteExecutable(PathOf("app.exe"), 3, 0, 0, 1);
    WriteFile(PathOf("empty.json"), R"({"version": ""})");
    const auto file = [&](const std::string& inName) { return std::make_unique<FileVersionFinder>(PathOf(inName)); };

    VersionFinderSet empty;
    const Outcome nothing = RunFinder(empty);
    EXPECT_FALSE(nothing.found);
    EXPECT_FALSE(nothing.exists);
    EXPECT_EQ(nothing.version, "not_installed");

    VersionFinderSet folderOnly;
    // An empty name gives the folder itself, which exists but has no version. The missing file
    // after it does not take that back.
    folderOnly.Add(file(""));
    folderOnly.Add(file("missing.exe"));
    const Outcome unknown = RunFinder(folderOnly);
    EXPECT_FALSE(unknown.found);
    EXPECT_TRUE(unknown.exists);
    EXPECT_EQ(unknown.version, "unknown");

    VersionFinderSet emptyJson;
    emptyJson.Add(std::make_unique<JsonVersionFinder>(PathOf("empty.json")));
    // The JSON file wrote an empty version, and the set keeps that instead of putting "unknown" in
    // its place.
    EXPECT_EQ(RunFinder(emptyJson).version, "");

    // Finders that come up empty do not end the search, and the empty text from the JSON file is
    // replaced by the version found later.
    VersionFinderSet laterFinds;
    laterFinds.Add(file("missing.exe"));
    laterFinds.Add(std::make_unique<JsonVersionFinder>(PathOf("empty.json")));
    laterFinds.Add(file("app.exe"));
    laterFinds.Add(std::make_unique<FileVersionFinder>("never-run.exe"));
    const Outcome found = RunFinder(laterFinds);
    EXPECT_TRUE(found.found);
    EXPECT_TRUE(found.exists);
    EXPECT_EQ(found.version, "3.0.0.1");
    // One line for each of the three sets above that found nothing; the last set adds none.
    EXPECT_EQ(mLog.Count("debug", "VersionFinderSet: Didn't find any version number."), 3u);
}

TEST(FolderPlaceholders, ReplacesKnownFoldersAndLeavesOtherTokens)
{
    const TestSupport::KnownFolderValues folders;
    EXPECT_EQ(ExpandFolderPlaceholders("<pf64>/a;<pf86>/b;<data>/c;<user>/d"),
              folders.programFiles64 + "/a;" + folders.programFiles86 + "/b;" + folders.programData + "/c;" +
                  folders.profile + "/d");
    // Names are matched with their case, an unclosed token is copied as it stands, and a token
    // such as <name>, which is no folder, is left in place.
    EXPECT_EQ(ExpandFolderPlaceholders("<name>/<PF64>/<pf64"), "<name>/<PF64>/<pf64");
    EXPECT_EQ(ExpandFolderPlaceholders("a > b <<user>"), "a > b <<user>") << "the token runs from the first <";
}
