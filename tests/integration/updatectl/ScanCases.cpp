/*
 * Keeps the scan's cases as plain data and runs one of them at a time against a site.
 * WriteDefinition lays out the folder, then RunScanCase exports the registry lines if there are
 * some, runs updatectl through the site's callbacks and compares exit code, output and error text.
 * The site supplies what differs between machines, so "$" stays in the table until a case is run.
 */
#include "tests/integration/updatectl/ScanCases.h"

#include "tests/support/PeImage.h"
#include "tests/support/TempDir.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>

namespace fs = boost::filesystem;

namespace UpdatectlTests {

namespace {

// One product of the JSON output.
std::string Product(const std::string& inSku, const std::string& inType, const std::string& inName,
                    const std::string& inVersion, const std::string& inUninstaller = "")
{
    // The values go in as they are, so they must already be valid inside a JSON string. Spacing
    // and member order count, because the output is compared as a whole.
    return "{\"sku\": \"" + inSku + "\", \"type\": \"" + inType + "\", \"name\": \"" + inName +
           "\", \"version\": \"" + inVersion + "\", \"uninstaller_found\": " +
           (inUninstaller.empty() ? "false" : "true") + ", \"uninstaller\": \"" + inUninstaller + "\"}";
}

std::string Document(const std::string& inVersion, const std::vector<std::string>& inProducts)
{
    // An empty product list gives "products": [] and the closing newline is part of the expected
    // output.
    return "{\"definition_version\": \"" + inVersion + "\", \"products\": [" + JoinedJson(inProducts) + "]}\n";
}

// RunScanCase puts the path given on the command line in place of the marker. Only the start of
// the error line is compared, so a reason may follow.
const std::string kDefinitionError = "Could not read the definition file @DEFINITION@";

// An executable found by its version resource, with the second of its
// uninstallers there, and a product gone whose uninstaller is left behind.
const std::string kExecutableDefinition = R"({"scanner": [
    {"sku": "pe", "name": "Pe", "rules": [{"file": "$/missing.exe"}, {"file": "$/app.exe"}],
     "uninstaller": "$/gone.exe;$/unins000.exe"},
    {"sku": "pe-gone", "name": "Gone", "rules": [{"file": "$/gone.exe"}], "uninstaller": "$/unins000.exe"}]})";

} // namespace

// The separator goes in front of a value once something has been joined: "a" and "b" give "a, b",
// and no values give an empty string.
std::string JoinedJson(const std::vector<std::string>& inValues)
{
    std::string joined;
    for (const std::string& value : inValues) {
        joined += (joined.empty() ? "" : ", ") + value;
    }
    return joined;
}

std::string VersionedExecutable(std::uint16_t inA, std::uint16_t inB, std::uint16_t inC, std::uint16_t inD)
{
    TestSupport::PeImageOptions options;
    options.mFileVersion[0] = inA;
    options.mFileVersion[1] = inB;
    options.mFileVersion[2] = inC;
    options.mFileVersion[3] = inD;
    return TestSupport::BuildPeImage(options).mBytes;
}

// The table is built at the first call and then shared, so iterators from separate calls belong to
// the same vector; WineScanCases relies on that.
const std::vector<ScanCase>& ScanCases()
{
    // Neither missing.exe nor gone.exe is written. So "pe" must get past its first rule and its
    // first uninstaller to the second of each, while "pe-gone" must be not_installed with no
    // uninstaller reported, although unins000.exe is there.
    const std::vector<ScanFile> executableFiles = {{"app.exe", VersionedExecutable(4, 3, 2, 1)},
                                                   {"unins000.exe", "uninstaller"}};
    static const std::vector<ScanCase> cases = {
        // Listed out of order: sorted by sku, then type.
        {"VersionFilesInKeyOrder",
         R"({"version": "3", "scanner": [
            {"sku": "json-found", "name": "Found", "rules": [{"json": "$/found.json"}]},
            {"sku": "json-found", "type": "addon", "name": "Found addon", "rules": [{"json": "$/addon.json"}]},
            {"sku": "a-missing", "name": "Missing", "rules": [{"json": "$/missing.json"}]},
            {"sku": "folder-only", "name": "Unknown", "rules": [{"file": "$"}]}]})",
         {{"found.json", R"({"name": "F", "version": "2.5.1"})"}, {"addon.json", R"({"version": "1.0"})"}},
         "", {"--json"}, 0,
         Document("3", {Product("a-missing", "soft", "Missing", "not_installed"),
                        Product("folder-only", "soft", "Unknown", "unknown"),
                        Product("json-found", "addon", "Found addon", "1.0"),
                        Product("json-found", "soft", "Found", "2.5.1")}),
         ""},
        {"ExecutableAndUninstaller", kExecutableDefinition, executableFiles, "", {"--json"}, 0,
         Document("", {Product("pe", "soft", "Pe", "4.3.2.1", "$/unins000.exe"),
                       Product("pe-gone", "soft", "Gone", "not_installed")}),
         ""},
        {"Text", kExecutableDefinition, executableFiles, "", {}, 0,
         "pe (soft): 4.3.2.1, uninstaller $/unins000.exe\npe-gone (soft): not_installed\n", ""},
        // The folder the registry names, joined with the rule's sub-folder and file.
        {"RegistryValue",
         R"({"scanner": [
            {"sku": "reg", "name": "Reg",
             "rules": [{"regkey": ["HKEY_CURRENT_USER\\Software\\CtlScan\\RegistryValue\\Dir", "app.exe", "bin"]}]},
            {"sku": "reg-missing", "name": "No value",
             "rules": [{"regkey": ["HKEY_CURRENT_USER\\Software\\CtlScan\\RegistryValue\\Other", "app.exe", "bin"]}]}]})",
         {{"Product/bin/app.exe", VersionedExecutable(7, 1, 0, 12)}},
         "[HKEY_CURRENT_USER\\Software\\CtlScan\\RegistryValue]\n\"Dir\"=\"$/Product\"\n", {"--json"}, 0,
         Document("", {Product("reg", "soft", "Reg", "7.1.0.12"), Product("reg-missing", "soft", "No value",
                                                                           "not_installed")}),
         ""},
        {"NoProducts", R"({"version": "1"})", {}, "", {"--json"}, 0, Document("1", {}), ""},
        {"DefinitionMissing", "", {}, "", {"--json"}, 3, "", kDefinitionError},
        {"DefinitionNotJson", R"({"scanner": [)", {}, "", {}, 3, "", kDefinitionError},
        {"UnknownMacro", R"({"scanner": [{"sku": "m", "macro": "Nowhere"}]})", {}, "", {"--json"}, 3, "",
         kDefinitionError + ": "},
    };
    return cases;
}

std::vector<ScanCase> WineScanCases()
{
    std::vector<ScanCase> cases;
    for (const char* name : {"VersionFilesInKeyOrder", "ExecutableAndUninstaller", "Text", "RegistryValue",
                             "DefinitionMissing"}) {
        // Each name listed above must match a row exactly, since the result is dereferenced
        // directly; a row renamed in the table has to be renamed here too. The std::string makes
        // this a comparison of text, not of pointers.
        const auto it = std::find_if(ScanCases().begin(), ScanCases().end(),
                                     [name](const ScanCase& inCase) { return std::string(inCase.name) == name; });
        cases.push_back(*it);
    }
    return cases;
}

std::string EscapedFolder(const ScanSite& inSite)
{
    // The path is first turned into updatectl's name for it, then each backslash is doubled:
    // C:\scan becomes C:\\scan, while a path with forward slashes stays as it is.
    return boost::replace_all_copy(inSite.nameOf(inSite.folder), "\\", "\\\\");
}

fs::path WriteDefinition(const std::string& inDefinition, const std::vector<ScanFile>& inFiles,
                         const ScanSite& inSite)
{
    fs::create_directories(inSite.folder);
    for (const ScanFile& file : inFiles) {
        // A name may hold sub-folders, as "Product/bin/app.exe" does, and these must exist before
        // the file is written.
        fs::create_directories((inSite.folder / file.name).parent_path());
        TestSupport::WriteFile(inSite.folder / file.name, file.content);
    }
    const fs::path definition = inSite.folder / "scanner.json";
    // With an empty definition the path is still returned, which lets DefinitionMissing name a
    // file that was never written. Otherwise each "$" is replaced, so a definition cannot hold a
    // literal one; the contents of the other files are left untouched.
    if (!inDefinition.empty()) {
        TestSupport::WriteFile(definition, boost::replace_all_copy(inDefinition, "$", EscapedFolder(inSite)));
    }
    return definition;
}

void RunScanCase(const ScanCase& inCase, const ScanSite& inSite)
{
    const std::string plain = inSite.nameOf(inSite.folder);
    const std::string escaped = EscapedFolder(inSite);
    // The JSON output shows the folder escaped and the text output shows it plainly, so the row's
    // own arguments decide which form the expected output gets.
    const bool json = std::find(inCase.arguments.begin(), inCase.arguments.end(), "--json") != inCase.arguments.end();
    const fs::path definition = WriteDefinition(inCase.definition, inCase.files, inSite);
    if (!inCase.registry.empty()) {
        // The Linux test depends on this location: it points UPDATER_REGISTRY at the "registry"
        // folder and its import does nothing, so the written file is itself the store.
        const fs::path exported = inSite.folder / "registry" / "store.reg";
        fs::create_directories(exported.parent_path());
        // Rows end their lines with a bare "\n", which becomes "\r\n" below to match the header. A
        // row that already had "\r\n" would end up with "\r\r\n".
        const std::string lines = boost::replace_all_copy(inCase.registry, "$", escaped);
        TestSupport::WriteFile(exported, "Windows Registry Editor Version 5.00\r\n\r\n" +
                                             boost::replace_all_copy(lines, "\n", "\r\n"));
        inSite.importRegistry(exported);
    }
    Arguments arguments = {"scan", inSite.nameOf(definition)};
    arguments.insert(arguments.end(), inCase.arguments.begin(), inCase.arguments.end());
    const CtlOutcome outcome = inSite.run(arguments);
    EXPECT_EQ(outcome.exitCode, inCase.exitCode) << outcome.out << outcome.err;
    EXPECT_EQ(outcome.out, boost::replace_all_copy(inCase.out, "$", json ? escaped : plain));
    if (inCase.errorStart.empty()) {
        EXPECT_EQ(outcome.err, "");
    } else {
        const std::string start = boost::replace_all_copy(inCase.errorStart, "@DEFINITION@", arguments[1]);
        // rfind from position 0 can only match at the very start, so 0 means the line begins with
        // the expected text.
        EXPECT_EQ(outcome.FirstErrorLine().rfind(start, 0), 0u) << outcome.err;
        // The first newline must also be the last character. Empty error output would pass here,
        // since both sides wrap to the same largest value, but the check above has already failed
        // it.
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
    }
}

} // namespace UpdatectlTests
