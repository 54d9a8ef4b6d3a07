/*
 * Turns a row of the status table into a definition, version files and served answers, runs
 * updatectl on them and compares the exit code, both outputs and the requests that reached the
 * server. File writing and JSON joining come from the scan's helpers. The server's request list
 * may already hold earlier entries, so its length is taken before the run and only what follows is
 * compared.
 */
#include "tests/integration/updatectl/StatusCases.h"

#include "tests/integration/updatectl/CheckCases.h"

#include <boost/algorithm/string/replace.hpp>
#include <gtest/gtest.h>

#include <algorithm>

namespace UpdatectlTests {

namespace {

// Wraps the entries in the form the server answers with; they must already be JSON objects.
std::string Answer(const std::vector<std::string>& inEntries)
{
    return "{\"resources\": [" + JoinedJson(inEntries) + "]}";
}

// A product found by its JSON version file "$/SKU.json".
std::string Listed(const std::string& inSku, const std::string& inMembers = "")
{
    // inMembers is raw JSON without a leading comma, such as "type": "addon". Without a type the
    // rows expect the product to be reported as soft.
    return "{\"sku\": \"" + inSku + "\", \"name\": \"N " + inSku + "\", \"rules\": [{\"json\": \"$/" + inSku +
           ".json\"}]" + (inMembers.empty() ? "" : ", " + inMembers) + "}";
}

std::string Definition(const std::vector<std::string>& inEntries)
{
    return "{\"scanner\": [" + JoinedJson(inEntries) + "]}";
}

// The file name must stay in step with the rule Listed writes: "st-a" gives "st-a.json". A listed
// product without this file, like st-c, is expected as not_installed.
ScanFile Installed(const std::string& inSku, const std::string& inVersion)
{
    return {inSku + ".json", "{\"version\": \"" + inVersion + "\"}"};
}

// Two components, one whose info file holds the served hash.
const std::string kComponents =
    "\"components\": [{\"name\": \"Data\", \"kind\": \"data\", \"version\": \"5\", \"hash\": \"h5\", "
    "\"checksum\": \"" + std::string(32, 'b') + "\", \"size\": \"10\", \"permalink\": \"https://files.example.test/d\"}, "
    "{\"name\": \"Extra\", \"kind\": \"extra\", \"version\": \"2\", \"hash\": \"h2\", "
    "\"checksum\": \"" + std::string(32, 'c') + "\", \"size\": \"20\", \"permalink\": \"https://files.example.test/e\"}]";

// The resources paths asked for after the first inSince requests, the
// skus' separator as sent (percent-encoded) written ";".
std::vector<std::string> ResourcesRequests(const StatusSite& inSite, std::size_t inSince, std::size_t inExpected)
{
    const std::string prefix = "/api/resources/";
    const std::string suffix = "/windows/latest";
    std::vector<std::string> paths;
    // Asks for the old requests plus the expected ones: with 4 seen before and 2 expected, it
    // wants at least 6. Further ones already in the list are returned too, so they make the
    // comparison fail.
    const auto requests = inSite.requests(inSince + inExpected);
    for (std::size_t index = inSince; index < requests.size(); ++index) {
        const std::string uri = requests[index].get<std::string>("uri");
        // The length check leaves at least one character between prefix and suffix and keeps the
        // subtraction below from wrapping. From "/api/resources/soft/st-a%3Bst-b/windows/latest"
        // 15 characters go at each end, which leaves "soft/st-a;st-b" once decoded.
        if (uri.rfind(prefix, 0) == 0 && uri.size() > prefix.size() + suffix.size()) {
            paths.push_back(boost::replace_all_copy(
                uri.substr(prefix.size(), uri.size() - prefix.size() - suffix.size()), "%3B", ";"));
        }
    }
    return paths;
}

} // namespace

const std::vector<StatusCase>& StatusCases()
{
    // The rows expect exit code 1 when a product needs an update, 0 when products are up-to-date
    // even if a component is not, and 3 with empty standard output on failure. Products are listed
    // out of order on purpose in the first row: st-b comes before st-a, yet request and output
    // must have them sorted.
    static const std::vector<StatusCase> cases = {
        // Two products of one type in one request, another type in its own,
        // a product kept from the server in none.
        {"OneRequestPerType",
         Definition({Listed("st-b"), Listed("st-a"), Listed("st-c", "\"type\": \"addon\""),
                     Listed("st-off", "\"get_resources\": false")}),
         {Installed("st-a", "1.0"), Installed("st-b", "2.0"), Installed("st-off", "1.0")},
         {{"soft/st-a;st-b", {ResourceEntry("st-a", "1.5"), ResourceEntry("st-b", "2.0")}},
          {"addon/st-c", {ResourceEntry("st-c", "3.0")}}},
         {}, 1,
         "st-a (soft): update needed (installed 1.0, latest 1.5)\n"
         "st-b (soft): up-to-date (installed 2.0, latest 2.0)\n"
         "st-c (addon): update needed (installed not_installed, latest 3.0)\n"
         "st-off (soft): unknown (installed 1.0, latest )\n",
         {}, {"addon/st-c", "soft/st-a;st-b"}},
        {"JsonWithComponents",
         Definition({Listed("sj", "\"prefs_path\": \"$/prefs\"")}),
         {Installed("sj", "1.0"), {"prefs/Install/data.info", "data\nh5\n"}},
         {{"soft/sj", {ResourceEntry("sj", "1.0", kComponents)}}},
         {"--json"}, 0,
         "{\"products\": [{\"sku\": \"sj\", \"type\": \"soft\", \"name\": \"N sj\", \"installed\": \"1.0\", "
         "\"latest\": \"1.0\", \"status\": \"up-to-date\", \"size\": 1234, \"components\": ["
         "{\"name\": \"Data\", \"kind\": \"data\", \"version\": \"5\", \"status\": \"up-to-date\"}, "
         "{\"name\": \"Extra\", \"kind\": \"extra\", \"version\": \"2\", \"status\": \"update needed\"}]}]}\n",
         {}, {"soft/sj"}},
        {"NoEntryForOne", Definition({Listed("sn-a"), Listed("sn-b")}), {},
         {{"soft/sn-a;sn-b", {ResourceEntry("sn-a", "1.0")}}}, {}, 3, "",
         {"No usable entry for sn-b in the answer."}, {"soft/sn-a;sn-b"}},
        {"NotJson", Definition({Listed("sx")}), {}, {}, {"--json"}, 3, "",
         {"Could not get product information for sx: invalid response."}, {"soft/sx"}},
        {"ServerDown", Definition({Listed("sd")}), {}, {}, {}, 3, "", {"Could not connect to resources server."}, {},
         true},
        {"DefinitionMissing", "", {}, {}, {}, 3, "", {"Could not read the definition file @DEFINITION@"}, {}},
    };
    return cases;
}

std::vector<StatusCase> WineStatusCases()
{
    std::vector<StatusCase> cases;
    for (const char* name : {"OneRequestPerType", "JsonWithComponents", "ServerDown"}) {
        // The names have to match rows of StatusCases exactly, because the iterator is used
        // directly. Both calls return the same static table, so the two iterators form one range.
        const auto it = std::find_if(StatusCases().begin(), StatusCases().end(),
                                     [name](const StatusCase& inCase) { return std::string(inCase.name) == name; });
        cases.push_back(*it);
    }
    return cases;
}

void RunStatusCase(const StatusCase& inCase, const StatusSite& inSite)
{
    // Kept as updatectl names it, since the same text serves as the argument and replaces the
    // marker in the expected errors.
    const std::string definition =
        inSite.files.nameOf(WriteDefinition(inCase.definition, inCase.files, inSite.files));
    for (const Served& served : inCase.served) {
        inSite.put("api/resources/" + served.path + "/windows/latest", Answer(served.entries));
    }
    // Must come before the run, or the case's own requests would be counted as old. Zero sets no
    // minimum to wait for.
    const std::size_t before = inSite.requests(0).size();
    Arguments arguments = {"status", definition, "--server", inCase.serverDown ? "http://127.0.0.1:1" : inSite.url};
    arguments.insert(arguments.end(), inCase.arguments.begin(), inCase.arguments.end());
    const CtlOutcome outcome = inSite.files.run(arguments);
    EXPECT_EQ(outcome.exitCode, inCase.exitCode) << outcome.out << outcome.err;
    // Unlike in the scan, "$" is not replaced here, so a row's expected output cannot name the
    // case's folder.
    EXPECT_EQ(outcome.out, inCase.out);
    std::string errors;
    // Each expected line gets its newline and the whole text is compared, so a row without errors
    // demands empty error output.
    for (const std::string& line : inCase.errors) {
        errors += boost::replace_all_copy(line, "@DEFINITION@", definition) + "\n";
    }
    EXPECT_EQ(outcome.err, errors);
    // Order matters too. ServerDown expects an empty list, which checks that nothing reached the
    // real server.
    EXPECT_EQ(ResourcesRequests(inSite, before, inCase.requests.size()), inCase.requests);
}

} // namespace UpdatectlTests
