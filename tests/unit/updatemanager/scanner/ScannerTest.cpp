/*
 * Runs a real Scanner over definition files written to a temporary folder, and checks the product
 * list, the finder sets, the scan results and the log lines that come out. Fixture tests go
 * through Load, which fills in the folder and writes the JSON, and then read the result back with
 * Skus, Product and Set. The log keeps collecting for the whole test, so an expected count covers
 * every load and scan made up to that point. The definitions are compared field by field,
 * including how macros, placeholders and duplicates are resolved.
 */
#include "Corvane/UpdateManager/Scanner.h"

#include "common/CException.h"
#include "platform/TextConversion.h"
#include "updatemanager/src/scanner/FileVersionFinder.h"
#include "updatemanager/src/scanner/JsonVersionFinder.h"
#include "updatemanager/src/scanner/RegKeyVersionFinder.h"

#include "tests/support/KnownFolderValues.h"
#include "tests/support/PeImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/LogCapture.h"

#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

using namespace Corvane::UpdateManager;
using Corvane::Platform::NarrowToWide;
using LogRecorder = TestSupport::LogCapture;
using TestSupport::TempDir;
using TestSupport::WriteFile;

class ScannerTest : public ::testing::Test
{
protected:
    // Writes the definition (with $ standing for the temporary folder) and loads it.
    bool Load(std::string inJson)
    {
        // The folder goes inside JSON strings, so its backslashes have to be doubled: C:\T becomes
        // C:\\T. The search resumes two characters on, past the inserted pair; otherwise it would
        // find the same backslash again and never end.
        std::string folder = mFolder.Path().string();
        for (std::size_t at = folder.find('\\'); at != std::string::npos; at = folder.find('\\', at + 2)) {
            folder.replace(at, 1, "\\\\"); // a JSON string's escape
        }
        // Each $ is replaced wherever it stands, so a definition in these tests cannot hold a
        // literal dollar sign.
        for (std::size_t at = inJson.find('$'); at != std::string::npos; at = inJson.find('$', at)) {
            inJson.replace(at, 1, folder);
        }
        // The same file name is used for each load, so a second Load in one test overwrites the
        // first definition, and expected parser messages can name scanner.json.
        WriteFile(PathOf("scanner.json"), inJson);
        return mScanner.LoadDefinitionFile(NarrowToWide(PathOf("scanner.json")));
    }

    // As the definitions name files: "$/" + inName.
    std::string PathOf(const std::string& inName) const { return mFolder.Path().string() + "/" + inName; }

    // Matches on sku and type together, since one sku may be listed under several types. With
    // duplicates the first one listed is returned.
    const LocalProductInfo& Product(const std::string& inSku, const std::string& inType = "soft") const
    {
        for (const LocalProductInfo& product : mScanner.Products()) {
            if (product.sku == inSku && product.type == inType) return product;
        }
        // Throwing ends the test with the product's name in the failure, where returning a
        // reference would need a record to refer to.
        throw std::out_of_range("not listed: " + inSku + "/" + inType);
    }

    // There is one set per sku and type, even when several listed products share that pair. An
    // unknown pair makes at() throw.
    const VersionFinderSet& Set(const std::string& inSku, const std::string& inType = "soft") const
    {
        return mScanner.FinderSets().at({inSku, inType});
    }

    // Keeps the scanner's own order, so comparing the result checks the sorting as well as the
    // contents. An entry reads like "A/soft".
    std::vector<std::string> Skus() const
    {
        std::vector<std::string> skus;
        for (const LocalProductInfo& product : mScanner.Products()) skus.push_back(product.sku + "/" + product.type);
        return skus;
    }

    // Sets just the first version number; the others keep the defaults of PeImageOptions, so a
    // major of 5 is read back as 5.2.3.4.
    void WriteExecutable(const std::string& inName, std::uint16_t inMajor)
    {
        TestSupport::PeImageOptions options;
        options.mFileVersion[0] = inMajor;
        WriteFile(mFolder.Path() / inName, TestSupport::BuildPeImage(options).mBytes);
    }

    // The order matters: the folder and the log exist before the scanner is built and are
    // destroyed after it, so the scanner can use both for its whole life.
    TempDir mFolder;
    LogRecorder mLog;
    Scanner mScanner;
};

// The two failures differ in what they leave behind: a file that is not there leaves the earlier
// list untouched, while one that cannot be parsed empties it.
TEST_F(ScannerTest, MissingOrBrokenFileIsNotLoaded)
{
    ASSERT_TRUE(Load(R"({"scanner": [{"sku": "A", "name": "A"}]})"));
    const std::string missing = PathOf("missing.json");
    EXPECT_FALSE(mScanner.LoadDefinitionFile(NarrowToWide(missing)));
    EXPECT_EQ(mLog.Count("warning", "Could not find scanner definition file: " + missing), 1u);
    EXPECT_EQ(Skus(), std::vector<std::string>{"A/soft"}) << "earlier contents kept";

    EXPECT_FALSE(Load(R"({"scanner": [)"));
    EXPECT_TRUE(Skus().empty()) << "contents cleared";
    const auto records = mLog.Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().level, "error");
    // rfind with position 0 tests for a prefix. The comparison stops after the file name and line
    // number "(1): " because the rest is the JSON parser's own wording.
    EXPECT_EQ(records.back().message.rfind(" Caught exception while parsing json file " + PathOf("scanner.json") +
                                                   ": " + PathOf("scanner.json") + "(1): ", 0), 0u)
        << records.back().message;
}

// A definition without a product list still counts as loaded: the error is logged, but Load
// returns true and the version and own identity are read. The number 7 is kept as the text "7".
TEST_F(ScannerTest, DefinitionWithoutScannerLoadsEmpty)
{
    EXPECT_TRUE(Load(R"({"version": "12", "self": {"product_id": 7, "type": "tool"}})"));
    EXPECT_TRUE(mScanner.Products().empty());
    EXPECT_EQ(mScanner.DefinitionVersion(), "12");
    EXPECT_EQ(mScanner.Self(), (ProductKey{"7", "tool"}));
    EXPECT_EQ(mLog.Count("error", "'scanner' node not found in scanner definition file: No such node (scanner)"), 1u);
}

// The identity is judged after the macro is merged in. Split has one member of its own and gets
// the other from WithId, so it ends up with both and is refused like Both.
TEST_F(ScannerTest, IdentityNeedsExactlyOneOfProductIdAndSku)
{
    ASSERT_TRUE(Load(R"({
        "macros": {"WithId": {"product_id": 9}, "WithSku": {"sku": "M", "type": "firmware"}},
        "scanner": [
            {"name": "Both", "sku": "B", "product_id": 1},
            {"name": "Neither"},
            {"name": "Split", "sku": "S", "macro": "WithId"},
            {"name": "Numeric", "product_id": 42},
            {"name": "NotANumber", "product_id": "4x"},
            {"name": "FromMacro", "macro": "WithSku"},
            {"name": "OwnSku", "sku": "Own"}
        ]})"));
    // Three of the seven entries survive. The numeric product_id 42 serves as the sku, and
    // FromMacro takes both its sku and its type from the macro.
    EXPECT_EQ(Skus(), (std::vector<std::string>{"42/soft", "M/firmware", "Own/soft"}));
    for (const char* name : {"Both", "Neither", "Split", "NotANumber"}) {
        EXPECT_EQ(mLog.Count("warning", std::string("Bad scanner definition for product '") + name +
                                            "': product requires product_id (int) OR sku (string)."), 1u) << name;
    }
}

// Covers each kind of member a macro can supply: plain text, booleans, properties and rules, first
// inherited and then overridden.
TEST_F(ScannerTest, EntryMembersWinOverTheMacro)
{
    ASSERT_TRUE(Load(R"({
        "macros": {"Base": {"name": "Base name", "type": "firmware", "get_resources": false,
                            "macARM_patch_needed": true, "prefs_path": "/base/prefs",
                            "properties": {"a": "macro a", "b": "macro b"},
                            "rules_windows": [{"file": "$/w.exe"}], "rules": [{"file": "$/g.exe"}]}},
        "scanner": [
            {"sku": "Inherits", "macro": "Base"},
            {"sku": "Overrides", "macro": "Base", "name": "Own", "type": "soft", "get_resources": "yes",
             "macARM_patch_needed": false, "prefs_path": "", "properties": {"b": "entry b", "c": "entry c"},
             "rules": []},
            {"name": "Plain", "sku": "Plain"},
            {"sku": "Nameless"}
        ]})"));
    // The type came from the macro as well, so the lookup has to ask for "firmware" instead of the
    // default "soft".
    const LocalProductInfo& inherits = Product("Inherits", "firmware");
    EXPECT_EQ(inherits.name, "Base name");
    EXPECT_FALSE(inherits.get_resources);
    EXPECT_TRUE(inherits.macARM_patch_needed);
    EXPECT_EQ(inherits.prefs_path, "/base/prefs");
    // One finder comes from the macro's rules_windows and one from its rules.
    EXPECT_EQ(Set("Inherits", "firmware").Finders().size(), 2u);

    const LocalProductInfo& overrides = Product("Overrides");
    EXPECT_EQ(overrides.name, "Own");
    EXPECT_FALSE(overrides.get_resources) << "not a boolean: the macro's value";
    EXPECT_FALSE(overrides.macARM_patch_needed);
    EXPECT_EQ(overrides.prefs_path, "");
    EXPECT_EQ(overrides.properties->get<std::string>("a"), "macro a");
    EXPECT_EQ(overrides.properties->get<std::string>("b"), "entry b");
    EXPECT_EQ(overrides.properties->get<std::string>("c"), "entry c");
    // Properties merge key by key: a stays from the macro, b is replaced and c is added, which
    // makes three.
    EXPECT_EQ(overrides.properties->size(), 3u);
    // Each rule list is overridden by its own member. The entry gives "rules" but no
    // "rules_windows", so the macro's rule for w.exe is the one left.
    ASSERT_EQ(Set("Overrides").Finders().size(), 1u) << "\"rules\": [] drops the macro's general rules";
    EXPECT_EQ(dynamic_cast<const FileVersionFinder&>(*Set("Overrides").Finders()[0]).Path(), NarrowToWide(PathOf("w.exe")));

    // With neither macro nor members of its own, the entry shows the defaults.
    const LocalProductInfo& plain = Product("Plain");
    EXPECT_EQ(plain.type, "soft");
    EXPECT_TRUE(plain.get_resources);
    EXPECT_FALSE(plain.macARM_patch_needed);
    EXPECT_EQ(plain.version, "not_installed");
    EXPECT_FALSE(plain.uninstallerFound);
    // Nameless gets no name from a macro either, so it is refused, and the warning has nothing to
    // put between the quotes.
    EXPECT_EQ(mLog.Count("warning", "Bad scanner definition for product '': No such node (name)"), 1u);
}

// Members may be plain values or objects with one value per platform; of the latter the "windows"
// one is used. S2 gives its prefs_path for "mac" alone and so ends up with an empty one.
TEST_F(ScannerTest, PlatformValuesPlaceholdersAndUninstallerList)
{
    // Has to be alive during Load, because <user> is replaced with the profile folder while the
    // definition is read.
    const TestSupport::KnownFolderValues folders;
    ASSERT_TRUE(Load(R"({"scanner": [{
        "sku": "S1", "name": "Prod", "type": "app",
        "properties": {"dir": "/opt/p", "twice": "1", "twice": "2"},
        "uninstaller": ";<dir>/un.exe;;<twice>/x;<missing>/y;<name>-<sku>-<product_id>-<type>;",
        "uninstaller_min_version": {"windows": "<dir>", "mac": "ignored"},
        "prefs_path": {"windows": "<user>/Prod"}
      }, {
        "sku": "S2", "name": "Other", "prefs_path": {"mac": "/Library"}, "uninstaller": {"windows": ""}
      }]})"));
    const LocalProductInfo& first = Product("S1", "app");
    // The text is split at semicolons and empty parts are dropped, so six semicolons leave four
    // paths. <twice> gives 2, the later of the two pairs, <missing> stays as written because no
    // property has that name, and <product_id> gives the sku.
    EXPECT_EQ(first.uninstaller,
              (std::vector<std::string>{"/opt/p/un.exe", "2/x", "<missing>/y", "Prod-S1-S1-app"}));
    EXPECT_EQ(first.uninstaller_min_version, "/opt/p");
    EXPECT_EQ(first.prefs_path, folders.profile + "/Prod");
    EXPECT_FALSE(first.uninstallerFound);
    EXPECT_EQ(Product("S2").prefs_path, "");
    EXPECT_TRUE(Product("S2").uninstaller.empty());
}

// Each pair of the entry replaces the pair of the same key, the macro's or
// its own earlier one; the macro's own pairs are copied as they are.
TEST_F(ScannerTest, PropertyKeyGivenTwiceKeepsOnePair)
{
    ASSERT_TRUE(Load(R"({
        "macros": {"Base": {"properties": {"a": "macro a", "dup": "m1", "dup": "m2"}}},
        "scanner": [{"sku": "P", "name": "P", "macro": "Base", "prefs_path": "<a>/<b>/<dup>",
                     "properties": {"a": "entry 1", "b": "b1", "a": "entry 2", "b": "b2"}}]})"));
    const LocalProductInfo& product = Product("P");
    EXPECT_EQ(product.properties->count("a"), 1u);
    EXPECT_EQ(product.properties->count("b"), 1u);
    // The four pairs are a, b and the macro's two dup pairs, which the entry does not mention and
    // therefore does not replace.
    EXPECT_EQ(product.properties->size(), 4u);
    EXPECT_EQ(product.prefs_path, "entry 2/b2/<dup>") << "a key held twice stays as written";
}

// Replacement is a single pass over the original text. <name> gives "<sku>" and <p> gives
// "<name>", and neither is looked at again; the final "<sku" has no closing bracket and is copied.
// In "<<name>>" the token starts at the first bracket, so the name looked up is "<name", which is
// unknown.
TEST(ExpandProductPlaceholders, InsertedTextIsNotExpandedAgain)
{
    LocalProductInfo record;
    record.name = "<sku>";
    record.sku = "S";
    record.properties->put("p", "<name>");
    EXPECT_EQ(ExpandProductPlaceholders("<name>/<p>/<sku", record), "<sku>/<name>/<sku");
    EXPECT_EQ(ExpandProductPlaceholders("<<name>>", record), "<<name>>");
}

// Eight rules are given and four become finders. The two regkey rules without a pair of strings
// and the unknown "zip" are dropped with a warning, and the empty rule adds nothing.
TEST_F(ScannerTest, RulesBuildFindersInOrder)
{
    ASSERT_TRUE(Load(R"({"scanner": [{
        "sku": "R", "name": "Rules",
        "rules": [{"json": "$/<sku>.json"}, {"regkey": ["HKEY_LOCAL_MACHINE\\S\\Dir", "app.exe"]},
                  {"regkey": ["HKEY_LOCAL_MACHINE\\S\\Dir"]}, {"regkey": "HKEY_LOCAL_MACHINE\\S\\Dir"},
                  {"zip": "x"}, {}, {"file": "$/b.exe", "ignored": 1}],
        "rules_windows": [{"file": "$/a.exe"}]
      }]})"));
    const auto& finders = Set("R").Finders();
    ASSERT_EQ(finders.size(), 4u);
    // The platform's own rules come first, although the definition lists them after the general
    // ones. Casting to a reference throws if a finder is of another kind, so the type is checked
    // too.
    EXPECT_EQ(dynamic_cast<const FileVersionFinder&>(*finders[0]).Path(), NarrowToWide(PathOf("a.exe")));
    EXPECT_EQ(dynamic_cast<const JsonVersionFinder&>(*finders[1]).Path(), NarrowToWide(PathOf("R.json")));
    // The part after the last backslash of the registry path is taken as the value's name.
    EXPECT_EQ(dynamic_cast<const RegKeyVersionFinder&>(*finders[2]).ValueName(), L"Dir");
    EXPECT_EQ(dynamic_cast<const FileVersionFinder&>(*finders[3]).Path(), NarrowToWide(PathOf("b.exe")));
    EXPECT_EQ(mLog.Count("warning", "Missing a string in RegkeyVersionFinder definition in json 'regkey'"), 2u);
    EXPECT_EQ(mLog.Count("warning", "Could not add Unknown Rule 'zip'"), 1u);
    EXPECT_EQ(mLog.Count("info", "4 scan rules to find (R,soft)"), 1u);
}

TEST_F(ScannerTest, DuplicateProductsAreReportedOnceAndMerged)
{
    ASSERT_TRUE(Load(R"({"scanner": [
        {"sku": "D", "name": "First", "rules": [{"file": "$/1.exe"}]},
        {"sku": "C", "name": "Between"},
        {"sku": "D", "name": "Second", "rules": [{"file": "$/2.exe"}]},
        {"sku": "D", "name": "Third"}
    ]})"));
    // Products are listed sorted, not in file order, and all three duplicates stay in the list.
    EXPECT_EQ(Skus(), (std::vector<std::string>{"C/soft", "D/soft", "D/soft", "D/soft"}));
    // Three entries share the key, yet the error appears once and not once per extra entry.
    EXPECT_EQ(mLog.Count("error", "Duplicate product in scanner file! sku: D type: soft"), 1u);
    // First and Second each add a rule to the one shared set, and Third adds none.
    EXPECT_EQ(Set("D").Finders().size(), 2u);
    // The number is a running total: 1 after First, 2 after Second and still 2 after Third, hence
    // two such lines.
    EXPECT_EQ(mLog.Count("info", "2 scan rules to find (D,soft)"), 2u);
}

TEST_F(ScannerTest, ScanProductFindsVersionAndUninstaller)
{
    WriteExecutable("app.exe", 5);
    // An empty file will do, since an uninstaller just has to exist.
    WriteFile(mFolder.Path() / "uninstall.exe", "");
    ASSERT_TRUE(Load(R"({"scanner": [
        {"sku": "P", "name": "Prod", "rules": [{"file": "$/missing.exe"}, {"file": "$/app.exe"}],
         "uninstaller": "$/gone.exe;$/uninstall.exe", "uninstaller_min_version": "5.2.3.4"},
        {"sku": "Low", "name": "Low", "rules": [{"file": "$/app.exe"}],
         "uninstaller": "$/uninstall.exe", "uninstaller_min_version": "5.2.3.5"},
        {"sku": "None", "name": "None", "rules": [{"file": "$/missing.exe"}], "uninstaller": "$/uninstall.exe"}
    ]})"));
    // The first rule finds no file, so the version comes from the second. The index is 1 because
    // gone.exe, at index 0, is not there.
    const LocalProductInfo scanned = mScanner.ScanProduct({"P", "soft"});
    EXPECT_EQ(scanned.version, "5.2.3.4");
    EXPECT_TRUE(scanned.uninstallerFound) << "equal to the minimum";
    EXPECT_EQ(scanned.uninstallerIndex, 1u);
    EXPECT_EQ(Product("P").version, "5.2.3.4") << "the listed record keeps the scan";
    EXPECT_EQ(mLog.Count("info", "Searching for (P, soft)"), 1u);
    EXPECT_EQ(mLog.Count("info", "Searching for P, Found Prod/5.2.3.4"), 1u);

    const LocalProductInfo low = mScanner.ScanProduct({"Low", "soft"});
    EXPECT_EQ(low.version, "5.2.3.4");
    EXPECT_FALSE(low.uninstallerFound) << "below the minimum";

    // The uninstaller file exists here, but without an installed version it is not reported.
    const LocalProductInfo none = mScanner.ScanProduct({"None", "soft"});
    EXPECT_EQ(none.version, "not_installed");
    EXPECT_FALSE(none.uninstallerFound);

    // The sku is listed, but not with this type. The answer is a default record and not an
    // exception.
    const LocalProductInfo unlisted = mScanner.ScanProduct({"P", "firmware"});
    EXPECT_EQ(unlisted.version, "not_installed");
    EXPECT_EQ(unlisted.name, "");
    EXPECT_TRUE(unlisted.get_resources);
}

// Unlike a bad identity or rule, which costs one entry, an unknown macro throws out of Load and
// the entries after it are not read.
TEST_F(ScannerTest, UnknownMacroEndsTheLoadWithItsSourcePosition)
{
    try {
        Load(R"({"macros": {"Known": {"type": "t"}}, "scanner": [
            {"sku": "Z", "name": "Read before"}, {"sku": "A", "name": "Also"},
            {"sku": "B", "name": "Bad", "macro": "Nope"}, {"sku": "C", "name": "Never read"}]})");
        FAIL() << "no exception";
    } catch (const Corvane::CException& inError) {
        // The text ends with the source file and line of the throw, so moving that statement in
        // Scanner.cpp means changing the number here. The logged message below has no position.
        EXPECT_STREQ(inError.what(),
                     "Scanner definition file: Unknown macro Nope(updatemanager/src/scanner/Scanner.cpp:180)");
    }
    EXPECT_EQ(mLog.Count("error", "Scanner definition file: Unknown macro Nope"), 1u);
    // Z was read before A, so the list is put in order even when the load ends with an exception.
    EXPECT_EQ(Skus(), (std::vector<std::string>{"A/soft", "Z/soft"}));
    EXPECT_EQ(mScanner.ScanProduct({"Z", "soft"}).name, "Read before") << "entries read so far stay findable";
}
