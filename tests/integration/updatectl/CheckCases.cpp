/*
 * Builds the JSON answers for updatectl's check, lists the cases that use them and runs a case
 * against a given site. The table is written with @SKU@ in place of the product's sku;
 * RunCheckCase makes a sku from the case's name and puts it into the answer, the expected output
 * and the error line alike. The Wine rows are picked by name from the same table, so both programs
 * are held to the same expectations.
 */
#include "tests/integration/updatectl/CheckCases.h"

#include <boost/algorithm/string/replace.hpp>
#include <gtest/gtest.h>

#include <algorithm>

namespace UpdatectlTests {

std::string ResourceEntry(const std::string& inSku, const std::string& inVersion, const std::string& inMembers)
{
    // The arguments go into the JSON unescaped, so they must already be valid there. The size is
    // served as a string, not as a number. The comma is added only along with further members, as
    // JSON allows none before the closing brace.
    return "{\"product_sku\": \"" + inSku + "\", \"name\": \"Product " + inSku + "\", \"version\": \"" + inVersion +
           "\", \"permalink\": \"https://files.example.test/" + inSku +
           "-setup.exe\", \"resources_site_link\": \"https://example.test/" + inSku +
           "\", \"size\": \"1234\", \"checksum\": \"" + std::string(32, 'a') + "\"" +
           (inMembers.empty() ? "" : ", " + inMembers) + "}";
}

std::string OneEntryAnswer(const std::string& inSku, const std::string& inVersion, const std::string& inMembers)
{
    return "{\"resources\": [" + ResourceEntry(inSku, inVersion, inMembers) + "]}";
}

const std::vector<CheckCase>& CheckCases()
{
    const std::string latest2 = OneEntryAnswer("@SKU@", "2.0.0");
    // Static, so that calls return the same vector: WineCheckCases takes its begin and end from
    // separate calls. In the rows exit code 1 means an update is available, 0 that there is none,
    // and 3 that no usable answer was had.
    static const std::vector<CheckCase> cases = {
        {"NewerOnTheServer", latest2, {"--installed-version", "1.5"}, 1,
         "@SKU@: update available: 1.5 -> 2.0.0 (1234 bytes)\n", ""},
        {"NothingInstalledByDefault", latest2, {}, 1, "@SKU@: update available: 0.0 -> 2.0.0 (1234 bytes)\n", ""},
        {"Equal", latest2, {"--installed-version", "2.0.0"}, 0, "@SKU@: up to date (latest 2.0.0)\n", ""},
        {"EqualWrittenShorter", latest2, {"--installed-version", "2.0"}, 0, "@SKU@: up to date (latest 2.0.0)\n", ""},
        {"OlderOnTheServer", latest2, {"--installed-version", "2.1"}, 0, "@SKU@: up to date (latest 2.0.0)\n", ""},
        // By number, not by text: "10" is above "9".
        {"ComparedByNumber", OneEntryAnswer("@SKU@", "1.10"), {"--installed-version", "1.9"}, 1,
         "@SKU@: update available: 1.9 -> 1.10 (1234 bytes)\n", ""},
        {"OtherType", latest2, {"--type", "addon", "--installed-version", "1.0"}, 1,
         "@SKU@: update available: 1.0 -> 2.0.0 (1234 bytes)\n", "", "addon"},
        {"NoEntryForTheProduct", OneEntryAnswer("someone-else", "2.0.0"), {}, 3, "",
         "No usable entry for @SKU@ in the answer."},
        {"EmptyAnswer", "{\"resources\": []}", {}, 3, "", "No usable entry for @SKU@ in the answer."},
        {"NotJson", "not JSON", {}, 3, "", "Could not get product information for @SKU@: invalid response."},
        {"NotServed", "", {}, 3, "", "Could not get product information for @SKU@: invalid response."},
        {"ServerDown", "", {}, 3, "", "Could not connect to resources server.", "soft", true},
    };
    return cases;
}

std::vector<CheckCase> WineCheckCases()
{
    std::vector<CheckCase> cases;
    for (const char* name : {"NewerOnTheServer", "Equal", "NoEntryForTheProduct", "ServerDown"}) {
        // Each name listed must be that of a row in the table, since the iterator is dereferenced
        // directly below. The names are compared as strings because comparing the pointers would
        // compare addresses.
        const auto it = std::find_if(CheckCases().begin(), CheckCases().end(),
                                     [name](const CheckCase& inCase) { return std::string(inCase.name) == name; });
        cases.push_back(*it);
    }
    return cases;
}

void RunCheckCase(const CheckCase& inCase, const CheckSite& inSite)
{
    // A sku for each case keeps the cases apart on one server: "Equal" is served at
    // api/resources/soft/check-Equal/windows/latest.
    const std::string sku = std::string("check-") + inCase.name;
    const auto forSku = [&sku](const std::string& inText) { return boost::replace_all_copy(inText, "@SKU@", sku); };
    // With an empty answer nothing is put there, so NotServed gets the server's error reply
    // instead of a resource.
    if (!inCase.answer.empty()) {
        inSite.put("api/resources/" + inCase.type + "/" + sku + "/windows/latest", forSku(inCase.answer));
    }
    Arguments arguments = {"check", "--product-sku", sku, "--server",
                           inCase.serverDown ? "http://127.0.0.1:1" : inSite.url};
    arguments.insert(arguments.end(), inCase.arguments.begin(), inCase.arguments.end());
    const CtlOutcome outcome = inSite.run(arguments);
    EXPECT_EQ(outcome.exitCode, inCase.exitCode) << outcome.out << outcome.err;
    EXPECT_EQ(outcome.out, forSku(inCase.out));
    // A case without an error line demands an empty error output; otherwise the first line is
    // compared and what follows it is left open.
    if (inCase.errorLine.empty()) {
        EXPECT_EQ(outcome.err, "");
    } else {
        EXPECT_EQ(outcome.FirstErrorLine(), forSku(inCase.errorLine)) << outcome.err;
    }
}

} // namespace UpdatectlTests
