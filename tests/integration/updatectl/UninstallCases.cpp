#include "tests/integration/updatectl/UninstallCases.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>

namespace fs = boost::filesystem;

namespace UpdatectlTests {

namespace {

const std::string kUninstaller = "$/Tool Files/unins000.exe";

// The product at 2.1.0 with the stand-in as its uninstaller, and an addon whose uninstaller is gone.
const std::string kDefinition = R"({"scanner": [
    {"sku": "tool", "name": "Tool", "rules": [{"json": "$/tool.json"}], "uninstaller": ")" + kUninstaller + R"("},
    {"sku": "tool", "type": "addon", "name": "Addon", "rules": [{"json": "$/tool.json"}],
     "uninstaller": "$/gone.exe"}]})";

// The whole standard output is compared, so the closing newline counts. "from" is fixed at 2.1.0,
// the version that RunUninstallCase writes into tool.json.
std::string Document(const std::string& inOutcome, const std::string& inError)
{
    return R"({"sku": "tool", "type": "soft", "from": "2.1.0", "outcome": ")" + inOutcome + R"(", "error": ")" +
           inError + "\"}\n";
}

const std::string kFailure = "Uninstaller " + kUninstaller + " failed with exit code 7";

} // namespace

const std::vector<UninstallCase>& UninstallCases()
{
    static const std::vector<UninstallCase> cases = {
        {"Text", true, 0, {"--product-sku", "tool"}, 0, "tool (soft): uninstalled (was 2.1.0)\n", "", true},
        {"Json", true, 0, {"--product-sku", "tool", "--json"}, 0, Document("uninstalled", ""), "", true},
        // A failure is reported with the uninstaller's code, not left in progress.
        {"FailingUninstaller", true, 7, {"--product-sku", "tool", "--json"}, 4, Document("failed", kFailure),
         "tool (soft): " + kFailure, true},
        {"FailingUninstallerText", true, 7, {"--product-sku", "tool"}, 4, "", "tool (soft): " + kFailure, true},
        {"NoUninstallerFound", false, 0, {"--product-sku", "tool", "--json"}, 3, "", "No uninstaller found for tool",
         false},
        // --type picks the product: the addon's uninstaller is gone.
        {"OtherType", true, 0, {"--product-sku", "tool", "--type", "addon"}, 3, "", "No uninstaller found for tool",
         false},
        {"UnknownSku", true, 0, {"--product-sku", "ghost", "--json"}, 3, "",
         "The definition file @DEFINITION@ does not list ghost (soft)", false},
        {"NoSku", true, 0, {"--json"}, 2, "", "updatectl: --product-sku SKU is required", false},
        {"DefinitionMissing", true, 0, {"", "--product-sku", "tool"}, 3, "",
         "Could not read the definition file @DEFINITION@", false},
    };
    return cases;
}

std::vector<UninstallCase> WineUninstallCases()
{
    std::vector<UninstallCase> cases;
    // Each name must be a row of UninstallCases(), since the iterator found is dereferenced
    // directly.
    for (const char* name : {"Text", "FailingUninstaller", "NoUninstallerFound"}) {
        const auto it = std::find_if(UninstallCases().begin(), UninstallCases().end(),
                                     [name](const UninstallCase& inCase) { return std::string(inCase.name) == name; });
        cases.push_back(*it);
    }
    return cases;
}

void RunUninstallCase(const UninstallCase& inCase, const UninstallSite& inSite)
{
    const ScanSite& files = inSite.files;
    const std::string plain = files.nameOf(files.folder);
    const std::string escaped = EscapedFolder(files);
    Arguments arguments = inCase.arguments;
    const bool json = std::find(arguments.begin(), arguments.end(), "--json") != arguments.end();
    // An empty first argument is only a marker for a missing definition file. It is erased below
    // so that updatectl does not receive it.
    const bool noDefinition = !arguments.empty() && arguments.front().empty();
    if (noDefinition) {
        arguments.erase(arguments.begin());
    }
    const fs::path definition = WriteDefinition(noDefinition ? "" : kDefinition,
                                                {{"tool.json", R"({"version": "2.1.0"})"}}, files);
    const fs::path uninstaller = files.folder / "Tool Files" / "unins000.exe";
    if (inCase.uninstaller) {
        fs::create_directories(uninstaller.parent_path());
        inSite.placeUninstaller(uninstaller);
    }
    // The definition's path lands at arguments[1], where the error check below picks it up for
    // "@DEFINITION@".
    arguments.insert(arguments.begin(), {"uninstall", files.nameOf(definition)});

    const CtlOutcome outcome = inSite.run(arguments, inCase.uninstallerExit);

    EXPECT_EQ(outcome.exitCode, inCase.exitCode) << outcome.out << outcome.err;
    // JSON output carries the folder in its escaped form, so the replacement for "$" depends on
    // whether the row passes --json.
    EXPECT_EQ(outcome.out, boost::replace_all_copy(inCase.out, "$", json ? escaped : plain));
    if (inCase.errorStart.empty()) {
        EXPECT_EQ(outcome.err, "");
    } else {
        std::string start = boost::replace_all_copy(inCase.errorStart, "@DEFINITION@", arguments[1]);
        start = boost::replace_all_copy(start, "$", plain);
        // rfind from position 0 can match only at the start: it gives 0 when the line begins with
        // the text and npos otherwise.
        EXPECT_EQ(outcome.FirstErrorLine().rfind(start, 0), 0u) << outcome.err;
        if (inCase.exitCode != 2) { // the usage follows a bad command line
            EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
        }
    }
    const std::vector<Lines> expected = {
        {boost::replace_all_copy(kUninstaller, "$", plain), "/VERYSILENT", "/NORESTART"}};
    // Comparing the whole list also catches a second start. A failing uninstaller is still
    // expected to have run exactly once, with both silent switches.
    EXPECT_EQ(inSite.runs(), inCase.ran ? expected : std::vector<Lines>());
}

} // namespace UpdatectlTests
