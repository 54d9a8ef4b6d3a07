// updatectl status, black box: the real program on a definition file against
// nginx; its requests (one a product type), statuses, output and exit codes.
#include "tests/integration/updatectl/ScanCases.h"
#include "tests/integration/updatectl/UpdatectlFixture.h"

#include <boost/algorithm/string/replace.hpp>
#include <gtest/gtest.h>

using namespace UpdatectlTests;

namespace {

// A served answer: its path below "api/resources/" and its entries.
struct Served {
    std::string path;
    std::vector<std::string> entries;
};

struct StatusCase {
    const char* name;
    std::string definition; // "$" for the case's folder
    std::vector<ScanFile> files;
    std::vector<Served> served;
    Arguments arguments;               // after "status DEFINITION --server URL"
    int exitCode;
    std::string out;                   // the whole standard output
    std::vector<std::string> errors;   // the error lines
    std::vector<std::string> requests; // the resources paths asked for, in order, below "api/resources/"
    bool serverDown = false;
};

void PrintTo(const StatusCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

std::string Answer(const std::vector<std::string>& inEntries)
{
    std::string entries;
    for (const std::string& entry : inEntries) {
        entries += (entries.empty() ? "" : ", ") + entry;
    }
    return "{\"resources\": [" + entries + "]}";
}

// A product found by its JSON version file "$/SKU.json".
std::string Listed(const std::string& inSku, const std::string& inMembers = "")
{
    return "{\"sku\": \"" + inSku + "\", \"name\": \"N " + inSku + "\", \"rules\": [{\"json\": \"$/" + inSku +
           ".json\"}]" + (inMembers.empty() ? "" : ", " + inMembers) + "}";
}

std::string Definition(const std::vector<std::string>& inEntries)
{
    std::string entries;
    for (const std::string& entry : inEntries) {
        entries += (entries.empty() ? "" : ", ") + entry;
    }
    return "{\"scanner\": [" + entries + "]}";
}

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

const std::vector<StatusCase>& StatusCases()
{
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

} // namespace

class StatusTest : public UpdatectlFixture, public ::testing::WithParamInterface<StatusCase>
{
protected:
    // The resources paths asked for since the first inSince requests, the
    // skus' separator as sent (percent-encoded) written ";".
    static std::vector<std::string> ResourcesRequests(std::size_t inSince, std::size_t inExpected)
    {
        const std::string prefix = "/api/resources/";
        const std::string suffix = "/windows/latest";
        std::vector<std::string> paths;
        const auto requests = sNginx->Requests(inSince + inExpected);
        for (std::size_t index = inSince; index < requests.size(); ++index) {
            const std::string uri = requests[index].get<std::string>("uri");
            if (uri.rfind(prefix, 0) == 0 && uri.size() > prefix.size() + suffix.size()) {
                paths.push_back(boost::replace_all_copy(
                    uri.substr(prefix.size(), uri.size() - prefix.size() - suffix.size()), "%3B", ";"));
            }
        }
        return paths;
    }
};

TEST_P(StatusTest, RequestsExitCodeAndOutput)
{
    const StatusCase& row = GetParam();
    const ScanSite site = {mHome.Path() / "status", [](const boost::filesystem::path& inPath) { return inPath.string(); },
                           {}, {}};
    const boost::filesystem::path definition = WriteDefinition(row.definition, row.files, site);
    for (const Served& served : row.served) {
        Put("api/resources/" + served.path + "/windows/latest", Answer(served.entries));
    }
    const std::size_t before = sNginx->Requests().size();
    Arguments arguments = {"status", definition.string(), "--server",
                           row.serverDown ? "http://127.0.0.1:1" : sNginx->HttpUrl("")};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const CtlOutcome outcome = Run(arguments);
    EXPECT_EQ(outcome.exitCode, row.exitCode) << outcome.out << outcome.err;
    EXPECT_EQ(outcome.out, row.out);
    std::string errors;
    for (const std::string& line : row.errors) {
        errors += boost::replace_all_copy(line, "@DEFINITION@", definition.string()) + "\n";
    }
    EXPECT_EQ(outcome.err, errors);
    EXPECT_EQ(ResourcesRequests(before, row.requests.size()), row.requests);
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusTest, ::testing::ValuesIn(StatusCases()),
                         [](const auto& inInfo) { return std::string(inInfo.param.name); });
