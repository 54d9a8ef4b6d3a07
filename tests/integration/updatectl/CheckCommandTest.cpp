// updatectl check, black box: the real program against nginx, its exit
// codes, output and requests; its command lines, good and bad.
#include "tests/integration/updatectl/UpdatectlFixture.h"

#include "tests/support/TinyproxyServer.h"

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

using namespace UpdatectlTests;

// Turns each row of CheckCases() into a test of its own, run against the fixture's site.
class CheckTest : public UpdatectlFixture, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(CheckTest, ExitCodeOutputAndErrorLine)
{
    RunCheckCase(GetParam(), Site());
}

// The row's name becomes the last part of the test's name, so it must be unique in the table and
// made of letters and digits; GoogleTest rejects duplicates and blanks.
INSTANTIATE_TEST_SUITE_P(Cases, CheckTest, ::testing::ValuesIn(CheckCases()),
                         [](const auto& inInfo) { return std::string(inInfo.param.name); });

// Cases about the request itself: the header it carries, the authorities it trusts and the proxy
// it goes through.
class CheckRequestTest : public UpdatectlFixture
{
protected:
    // The nginx log's requests for the product's resources.
    static std::vector<boost::property_tree::ptree> RequestsFor(const std::string& inSku, std::size_t inAtLeast)
    {
        std::vector<boost::property_tree::ptree> matching;
        // inAtLeast refers to the whole log, as the filter comes after it, so callers must count
        // other requests too. The matches keep the log's order, which lets a caller tell its first
        // run from its second.
        for (const auto& request : sNginx->Requests(inAtLeast)) {
            if (request.get<std::string>("uri") == "/api/resources/soft/" + inSku + "/windows/latest") {
                matching.push_back(request);
            }
        }
        return matching;
    }
};

// Without --affinity no affinity header at all, as the updater sends it.
TEST_F(CheckRequestTest, TheAffinityGoesInTheBuildsHeader)
{
    Put("api/resources/soft/affinity/windows/latest", OneEntryAnswer("affinity", "2.0.0"));
    // The server is shared, so its log may already hold requests. With 5 logged before, the two
    // runs below make 7, and asking for just 2 would not cover them.
    const std::size_t before = sNginx->Requests().size();
    EXPECT_EQ(Run({"check", "--product-sku", "affinity", "--server", sNginx->HttpUrl(""), "--affinity", "blue-7"})
                  .exitCode, 1);
    // Exit code 1 is success here: no installed version is given, so 0.0 is compared with 2.0.0
    // and an update is available.
    EXPECT_EQ(Run({"check", "--product-sku", "affinity", "--server", sNginx->HttpUrl("")}).exitCode, 1);
    const auto requests = RequestsFor("affinity", before + 2);
    ASSERT_EQ(requests.size(), 2u);
    // The first entry belongs to the run with --affinity, the second to the one without.
    EXPECT_EQ(requests[0].get<std::string>("http_x_affinity"), "blue-7");
    EXPECT_EQ(requests[1].get<std::string>("http_x_affinity"), ""); // not sent
}

// The test authority is trusted through SSL_CERT_FILE, as by the updater; without it the server is not.
TEST_F(CheckRequestTest, HttpsTrustsTheAuthoritiesOfSslCertFile)
{
    Put("api/resources/soft/https/windows/latest", OneEntryAnswer("https", "2.0.0"));
    const Arguments check = {"check", "--product-sku", "https", "--server", sNginx->HttpsUrl("")};
    const CtlOutcome trusted = Run(check, {{"SSL_CERT_FILE", (TestSupport::TestCertificates() / "ca.pem").string()}});
    EXPECT_EQ(trusted.exitCode, 1) << trusted.err;
    EXPECT_EQ(trusted.out, "https: update available: 0.0 -> 2.0.0 (1234 bytes)\n");
    // Both variables are set because OpenSSL looks for authorities in a file and in a folder. With
    // the file alone pointed elsewhere, the system's default folder would still be asked.
    const CtlOutcome untrusted = Run(check, {{"SSL_CERT_FILE", "/nonexistent.pem"}, {"SSL_CERT_DIR", "/nonexistent"}});
    // A refused certificate ends like any other failed request: exit code 3 and nothing on
    // standard output.
    EXPECT_EQ(untrusted.exitCode, 3) << untrusted.out;
    EXPECT_EQ(untrusted.out, "");
}

TEST_F(CheckRequestTest, TheProxyOfTheEnvironmentCarriesTheRequest)
{
    Put("api/resources/soft/proxied/windows/latest", OneEntryAnswer("proxied", "2.0.0"));
    TestSupport::TinyproxyServer proxy;
    const CtlOutcome outcome =
        Run({"check", "--product-sku", "proxied", "--server", sNginx->HttpUrl("")}, {{"http_proxy", proxy.Url()}});
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    const std::vector<std::string> requests = proxy.Requests(1);
    ASSERT_EQ(requests.size(), 1u);
    // A client sends the full URL in the request line to a proxy and just the path to a server, so
    // this line shows the request was addressed to the proxy. The single entry shows that it was
    // made once.
    EXPECT_EQ(requests[0], "GET " + sNginx->HttpUrl("/api/resources/soft/proxied/windows/latest") + " HTTP/1.1");
}

class CheckJsonTest : public UpdatectlFixture
{
protected:
    // The one JSON document of the output, as an object.
    static Poco::JSON::Object::Ptr Document(const CtlOutcome& inOutcome)
    {
        // The first line break must also be the last character: in "{}\n", of size 3, find gives
        // 2, which is size - 1. A break inside the document or a second line would be found
        // earlier and fail.
        EXPECT_EQ(inOutcome.out.back(), '\n');
        EXPECT_EQ(inOutcome.out.find('\n'), inOutcome.out.size() - 1) << "one line: " << inOutcome.out;
        return Poco::JSON::Parser().parse(inOutcome.out).extract<Poco::JSON::Object::Ptr>();
    }
};

TEST_F(CheckJsonTest, EveryFieldWithItsType)
{
    // The escapes are doubled, once for C++ and once for JSON: the served text holds a backslash
    // before each inner quote and \n as two characters. Once parsed, the notes contain real quotes
    // and a real line break, which updatectl must escape again to keep its output on one line.
    Put("api/resources/addon/json-notes/windows/latest",
        OneEntryAnswer("json-notes", "3.1", "\"release_notes_html\": \"<p>\\\"Fixed\\\"\\n</p>\""));
    const CtlOutcome outcome = Run({"check", "--product-sku", "json-notes", "--type", "addon", "--installed-version",
                                    "3.0", "--server", sNginx->HttpUrl(""), "--json"});
    // Asserted, so that a failed run stops here with its error text instead of going on to parse
    // output that may not be JSON.
    ASSERT_EQ(outcome.exitCode, 1) << outcome.err;
    const Poco::JSON::Object::Ptr json = Document(outcome);
    EXPECT_EQ(json->getValue<std::string>("sku"), "json-notes");
    EXPECT_EQ(json->getValue<std::string>("type"), "addon");
    EXPECT_EQ(json->getValue<std::string>("installed"), "3.0");
    EXPECT_EQ(json->getValue<std::string>("latest"), "3.1");
    // The type is checked apart from the value because getValue converts, and would also accept a
    // string such as "true".
    EXPECT_TRUE(json->get("update_available").isBoolean());
    EXPECT_TRUE(json->getValue<bool>("update_available"));
    // The server's answer gives the size as the string "1234"; the output must give it as a
    // number.
    EXPECT_TRUE(json->get("size").isInteger());
    EXPECT_EQ(json->getValue<std::uint64_t>("size"), 1234u);
    EXPECT_EQ(json->getValue<std::string>("permalink"), "https://files.example.test/json-notes-setup.exe");
    EXPECT_EQ(json->getValue<std::string>("release_notes"), "<p>\"Fixed\"\n</p>");
    EXPECT_TRUE(json->get("signed").isBoolean());
    // The served entry has no member about a signature.
    EXPECT_FALSE(json->getValue<bool>("signed"));
    // The nine members are the ones checked above, so a field added to the output fails here until
    // the test covers it.
    EXPECT_EQ(json->size(), 9u);
}

TEST_F(CheckJsonTest, UpToDateWithoutReleaseNotes)
{
    Put("api/resources/soft/json-plain/windows/latest", OneEntryAnswer("json-plain", "2.0.0"));
    // --json comes before the other options here and after them in the case above, so its place
    // must not matter.
    const CtlOutcome outcome =
        Run({"check", "--json", "--product-sku", "json-plain", "--installed-version", "2.0.0", "--server",
             sNginx->HttpUrl("")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const Poco::JSON::Object::Ptr json = Document(outcome);
    EXPECT_FALSE(json->getValue<bool>("update_available"));
    EXPECT_TRUE(json->isNull("release_notes"));
    EXPECT_EQ(json->getValue<std::string>("installed"), "2.0.0");
}

// The usage, asked for or after a bad command line, and what is printed where.
struct CommandLineCase {
    const char* name;
    Arguments arguments;
    int exitCode;
    std::string usageStart; // how the usage begins, on stdout for 0 and on stderr for 2
    std::string errorLine;  // the first error line of a bad command line
};

// GoogleTest finds this by the argument's type and prints the name in failure messages instead of
// the object's bytes.
void PrintTo(const CommandLineCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

// Just the beginning, without a line break, so the rest of the program's usage may change freely.
// The usages of the commands below run to the end of their first line, so a changed option there
// fails the test.
const std::string kProgramUsage = "Usage: updatectl COMMAND";
const std::string kScanUsage = "Usage: updatectl scan DEFINITION [--server URL] [--affinity A] [--json]\n";
const std::string kUpdateUsage =
    "Usage: updatectl update DEFINITION [--product-sku SKU ...] [--server URL] [--affinity A] [--json]\n";
const std::string kCheckUsage = "Usage: updatectl check --product-sku SKU [--installed-version V] [--type T] "
                                "[--server URL] [--affinity A] [--json]\n";

class CommandLineTest : public UpdatectlFixture, public ::testing::WithParamInterface<CommandLineCase>
{
};

TEST_P(CommandLineTest, UsageAndExitCode)
{
    const CommandLineCase& line = GetParam();
    const CtlOutcome outcome = Run(line.arguments);
    EXPECT_EQ(outcome.exitCode, line.exitCode) << outcome.out << outcome.err;
    // Help that was asked for goes to standard output and leaves the error output empty; a bad
    // command line does the reverse, with its error line ahead of the usage.
    if (line.exitCode == 0) {
        // Searching backwards from position 0 can match only at the start, so 0 means that the
        // output begins with the usage and anything else gives npos.
        EXPECT_EQ(outcome.out.rfind(line.usageStart, 0), 0u) << outcome.out;
        EXPECT_EQ(outcome.err, "");
        return;
    }
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.FirstErrorLine(), line.errorLine);
    // Drops the error line: of "updatectl: no command given" and the usage after it, what is left
    // starts with "Usage:". Without a line break npos + 1 wraps to 0, so the whole text is
    // compared and the check fails on the error line.
    const std::string usage = outcome.err.substr(outcome.err.find('\n') + 1);
    EXPECT_EQ(usage.rfind(line.usageStart, 0), 0u) << outcome.err;
}

// Some rows fix which rule wins. --help beats the unknown --bogus beside it, the first argument is
// taken as the command even if it looks like an option, and an empty sku counts as a missing one.
// FlagWithAValue also shows that --product-sku=x is a valid form, as the complaint is about
// --json. A bad line for a known command brings that command's usage, while a missing or unknown
// command brings the program's.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Help", {"--help"}, 0, kProgramUsage, ""},
        CommandLineCase{"CheckHelp", {"check", "--help"}, 0, kCheckUsage, ""},
        CommandLineCase{"HelpBesideOtherOptions", {"check", "--product-sku", "x", "--bogus", "--help"}, 0, kCheckUsage,
                        ""},
        CommandLineCase{"NoCommand", {}, 2, kProgramUsage, "updatectl: no command given"},
        CommandLineCase{"UnknownCommand", {"frobnicate"}, 2, kProgramUsage, "updatectl: unknown command \"frobnicate\""},
        CommandLineCase{"UpdateWithoutDefinition", {"update", "--product-sku", "x"}, 2, kUpdateUsage,
                        "updatectl: DEFINITION is required"},
        CommandLineCase{"OptionBeforeTheCommand", {"--json", "check", "--product-sku", "x"}, 2, kProgramUsage,
                        "updatectl: unknown command \"--json\""},
        CommandLineCase{"NoSku", {"check", "--installed-version", "1.0"}, 2, kCheckUsage,
                        "updatectl: --product-sku SKU is required"},
        CommandLineCase{"SkuWithoutValue", {"check", "--product-sku"}, 2, kCheckUsage,
                        "updatectl: \"--product-sku\" needs a SKU"},
        CommandLineCase{"EmptySku", {"check", "--product-sku", ""}, 2, kCheckUsage,
                        "updatectl: \"--product-sku\" needs a SKU"},
        CommandLineCase{"UnknownOption", {"check", "--product-sku", "x", "--verbose"}, 2, kCheckUsage,
                        "updatectl: unknown option \"--verbose\""},
        CommandLineCase{"SkuTwice", {"check", "--product-sku", "x", "--product-sku", "y"}, 2, kCheckUsage,
                        "updatectl: \"--product-sku\" given twice"},
        CommandLineCase{"Operand", {"check", "--product-sku", "x", "extra"}, 2, kCheckUsage,
                        "updatectl: unexpected \"extra\""},
        CommandLineCase{"FlagWithAValue", {"check", "--product-sku=x", "--json=yes"}, 2, kCheckUsage,
                        "updatectl: \"--json\" takes no value"},
        CommandLineCase{"ScanHelp", {"scan", "--help"}, 0, kScanUsage, ""},
        CommandLineCase{"ScanWithoutDefinition", {"scan", "--json"}, 2, kScanUsage,
                        "updatectl: DEFINITION is required"},
        CommandLineCase{"ScanTwoDefinitions", {"scan", "a.json", "b.json"}, 2, kScanUsage,
                        "updatectl: unexpected \"b.json\""},
        CommandLineCase{"StatusWithoutDefinition", {"status"}, 2,
                        "Usage: updatectl status DEFINITION [--server URL] [--affinity A] [--json]\n",
                        "updatectl: DEFINITION is required"}),
    [](const auto& inInfo) { return std::string(inInfo.param.name); });
