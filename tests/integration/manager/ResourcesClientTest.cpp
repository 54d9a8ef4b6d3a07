/*
 * Runs the resources client against local HTTP servers and checks what it leaves in the product
 * map and in the log. A fixture test puts an answer at the exact path the request should ask for,
 * adds the products the answer may fill, sends the request, then reads the products and log back.
 * Because the path has to match, an answer that arrives also proves how the URL was built. The
 * later tests use a fault server instead, for broken replies, replies cut short and oversized
 * ones, and the last hands over a URL that cannot be parsed.
 */
#include "updatemanager/src/manager/ResourcesClient.h"

#include "common/Resources.h"
#include "common/StlUtils.h"
#include "tests/integration/manager/ManagerTestSupport.h"
#include "tests/support/FaultServer.h"
#include "tests/support/LogCapture.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using namespace Corvane::UpdateManager;
using ManagerTest::Entry;
using ManagerTest::ResourcesAnswer;
using ManagerTest::ResourcesSite;
using TestSupport::FaultServer;
using TestSupport::LogCapture;

namespace {

// Tests append property_tree's own text for an absent path, "No such node (field)", so a match
// also proves which field stopped the reading.
const char* const kParseError = "Corvane::UpdateManager::ProductDescription::AddResourceServerInfoParse error: ";

void AddProduct(ProductMap& ioProducts, const std::string& inSku, const std::string& inType = "soft")
{
    // operator[] creates the product when the key is new; for a known key just the sku and type
    // are written again and the other fields stay.
    ProductDescription& product = ioProducts[ProductKey{inSku, inType}];
    product.mLocalInfo.sku = inSku;
    product.mLocalInfo.type = inType;
}

// inSize is pasted in without quotes, so a caller can pass 10 for a number or "\"abc\"" for a
// string that is no number. inExtra must bring its own leading comma; an empty one leaves the
// version out.
std::string Component(const std::string& inName, const std::string& inKind, const std::string& inSize,
                      const std::string& inExtra = ", \"version\": \"1.0\"")
{
    return "{\"name\": \"" + inName + "\", \"kind\": \"" + inKind + "\", \"checksum\": \"c-" + inName
           + "\", \"hash\": \"h-" + inName + "\", \"permalink\": \"http://example.test/" + inName
           + ".bin\", \"size\": " + inSize + inExtra + "}";
}

} // namespace

class ResourcesClientTest : public ::testing::Test
{
protected:
    // One site serves the whole suite, so an answer put by one test may still be there in the
    // next. Each test therefore uses a path of its own; a new test should do the same.
    static void SetUpTestSuite() { sSite = std::make_unique<ResourcesSite>(); }
    static void TearDownTestSuite() { sSite.reset(); }

    // Sends all skus as a single group through a client made for this call. Nothing carries over
    // between calls except what lands in mProducts and mLog.
    void Request(const std::string& inType, const std::vector<std::string>& inSkus, const std::string& inPlatform = "windows",
                 const HeaderMap& inHeaders = {})
    {
        ResourcesClient(sSite->Url(), inPlatform, inHeaders, mTrust).RequestResources({{inType, inSkus}}, mProducts);
    }

    // Looks up with operator[], so asking for a sku that was never added inserts an empty product
    // and changes mProducts.size().
    ProductDescription& Product(const std::string& inSku) { return mProducts[ProductKey{inSku, "soft"}]; }

    static std::unique_ptr<ResourcesSite> sSite;
    AnswerTrust mTrust; // trusts no key
    ProductMap mProducts;
    LogCapture mLog;
};

std::unique_ptr<ResourcesSite> ResourcesClientTest::sSite;

TEST_F(ResourcesClientTest, TwoSkusOfOneTypeMakeOneRequestCarryingTheHeaders)
{
    // The skus of a group are joined with ";" in one path. A client asking for A and B separately
    // would miss this answer and leave both products empty.
    sSite->Put("api/resources/soft/A;B/windows/latest",
               ResourcesAnswer({Entry("A", "2.1.0", "http://example.test/a.exe"),
                                Entry("B", "3.0", "http://example.test/b.exe")}));
    AddProduct(mProducts, "A");
    AddProduct(mProducts, "B");

    Request("soft", {"A", "B"}, "windows", {{ResourcesSite::kAffinityHeader, "blue-7"}});

    const auto requests = sSite->RequestsFor("/api/resources/soft/A;B/windows/latest", 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].get<std::string>("http_x_affinity"), "blue-7");
    EXPECT_EQ(Product("A").mLatestVersion, "2.1.0");
    EXPECT_EQ(Product("B").mPermalink, "http://example.test/b.exe");
    // AddProduct sets no name, so this one came from the answer; a name already present is kept,
    // as the product 1234 shows further down.
    EXPECT_EQ(Product("B").mLocalInfo.name, "Product B");
}

TEST_F(ResourcesClientTest, EmptyPlatformLeavesItsSegmentOut)
{
    // With no platform the path runs straight from the sku to "latest", without an empty segment
    // between two slashes.
    sSite->Put("api/resources/soft/A/latest", ResourcesAnswer({Entry("A", "1.5", "http://example.test/a.exe")}));
    AddProduct(mProducts, "A");

    Request("soft", {"A"}, "");

    EXPECT_EQ(sSite->RequestsFor("/api/resources/soft/A/latest", 1).size(), 1u);
    EXPECT_EQ(Product("A").mLatestVersion, "1.5");
}

// One answer whose entries each exercise one rule of reading a description.
TEST_F(ResourcesClientTest, EntriesAreMatchedAndReadByTheirRules)
{
    const std::string full = Entry("full", "2.1.0", "http://example.test/full.exe",
        "\"links\": {\"product_page\": {\"href\": \"https://example.test/page\"}, \"faq_page\": {\"href\": \"f\"},"
        " \"buy\": {\"href\": \"b\"}, \"product_resources\": {\"href\": \"r\"}},"
        " \"platform_min_version\": \"10\", \"platform_max_version\": \"12\", \"platform_display_version\": \"11\","
        " \"size\": 123456, \"checksum\": \"0123456789abcdef0123456789abcdef\", \"params\": {\"mode\": \"fast\"},"
        " \"components\": [" + Component("kept", "addon", "10") + ", " + Component("qor", "qor", "20") + ", "
        + Component("noversion", "addon", "30", "") + ", " + Component("nohash", "", "40") + "]");
    // Has a permalink but no resources_site_link; the next entry is the reverse. Both fields are
    // required, so each entry fails on a different one.
    const std::string noPage = "{\"product_sku\": \"nopage\", \"name\": \"N\", \"version\": \"1.0\", \"permalink\": \"p\"}";
    const std::string noPermalink = "{\"product_sku\": \"nolink\", \"name\": \"N\", \"version\": \"1.0\", "
                                    "\"resources_site_link\": \"s\"}";
    const std::string badSize = Entry("badsize", "4.0", "http://example.test/bad.exe",
        "\"components\": [" + Component("first", "addon", "1") + ", " + Component("second", "addon", "\"abc\"") + "]");
    // This text already says 64-bit, while the next entry's plain "11" does not; together they
    // show when the suffix is added.
    const std::string display = Entry("display", "1.0", "d", "\"platform_display_version\": \"10 64-bit\"");
    const std::string first64 = Entry("first64", "2.1", "f", "\"platform_display_version\": \"11\"");
    // The product_sku matches nothing requested, so this entry can reach the product "1234"
    // through its product_id alone.
    const std::string byId = Entry("other", "5.0", "http://example.test/id.exe", "\"product_id\": 1234");
    // The product_id is enough to find the product "5678", but reading the description still needs
    // product_sku, so the entry is refused and the version stays empty.
    const std::string idOnly = "{\"product_id\": 5678, \"name\": \"I\", \"version\": \"1.0\", \"permalink\": \"p\", "
                               "\"resources_site_link\": \"s\"}";
    const std::vector<std::string> skus = {"full", "nopage", "nolink", "badsize", "display", "first64", "1234", "5678"};
    // The path lists the skus in the order in which they are requested, so both must come from the
    // same vector.
    sSite->Put("api/resources/soft/" + stlutils::join(";", skus) + "/windows/latest",
               ResourcesAnswer({full, noPage, noPermalink, badSize, display, first64, byId, idOnly,
                                Entry("ghost", "1.0", "g"), "{\"name\": \"anonymous\"}"}));
    for (const std::string& sku : skus) {
        AddProduct(mProducts, sku);
    }
    Product("full").mLocalInfo.properties->put("64bit_only", "true");
    Product("display").mLocalInfo.properties->put("64bit_only", "1");
    // Here the 64-bit mark depends on the version: the entry's 2.1 is past 2.0, so its display
    // version "11" is expected to become "11 64 bit".
    Product("first64").mLocalInfo.properties->put("first_64bit_only", "2.0");
    Product("1234").mLocalInfo.name = "Kept name";

    Request("soft", skus);

    const ProductDescription& read = Product("full");
    EXPECT_EQ(read.mLocalInfo.name, "Product full");
    EXPECT_EQ(read.mLatestVersion, "2.1.0");
    EXPECT_EQ(read.mProductPageUrl, "https://example.test/page");
    EXPECT_EQ(read.mFaqUrl, "f");
    EXPECT_EQ(read.mBuyUrl, "b");
    EXPECT_EQ(read.mProductResourcesUrl, "r");
    EXPECT_EQ(read.mPlatformMinVersion, "10");
    EXPECT_EQ(read.mPlatformMaxVersion, "12");
    EXPECT_EQ(read.mPlatformDisplayVersion, "11 64 bit");
    EXPECT_TRUE(read.mIs64Bit);
    EXPECT_EQ(read.mSize, 123456u);
    EXPECT_EQ(read.mChecksum, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(read.mParams->get<std::string>("mode"), "fast");
    // Two of the four components remain: the one of kind "qor" and the one with an empty kind are
    // left out, and the order of the others is kept.
    ASSERT_EQ(read.mComponents.size(), 2u);
    EXPECT_EQ(read.mComponents[0].name, "kept");
    EXPECT_EQ(read.mComponents[0].size, 10u);
    EXPECT_EQ(read.mComponents[1].name, "noversion");
    // A component without a version is still accepted and reads as empty, whereas an unreadable
    // size ends the reading of the whole description.
    EXPECT_EQ(read.mComponents[1].version, "");

    // The entry does carry version 1.0. It is not stored, because a missing required field is
    // noticed before the version is written.
    EXPECT_EQ(Product("nopage").mLatestVersion, "");
    EXPECT_TRUE(mLog.Contains(std::string(kParseError) + "No such node (resources_site_link)"));
    EXPECT_TRUE(mLog.Contains(" Could not get product information for nopage: invalid description data"));
    EXPECT_EQ(Product("nolink").mLatestVersion, "");
    EXPECT_TRUE(mLog.Contains(std::string(kParseError) + "No such node (permalink)"));

    // The size error comes after the fields were stored: they stay, with the components read before it.
    const ProductDescription& partial = Product("badsize");
    EXPECT_EQ(partial.mLatestVersion, "4.0");
    ASSERT_EQ(partial.mComponents.size(), 1u);
    EXPECT_EQ(partial.mComponents[0].name, "first");
    // The product is reported as failed although its version 4.0 was stored, so this log line does
    // not mean the product is unchanged.
    EXPECT_TRUE(mLog.Contains(" Could not get product information for badsize: invalid description data"));

    EXPECT_EQ(Product("display").mPlatformDisplayVersion, "10 64-bit");
    EXPECT_EQ(Product("first64").mPlatformDisplayVersion, "11 64 bit");

    EXPECT_EQ(Product("1234").mLatestVersion, "5.0");
    EXPECT_EQ(Product("1234").mLocalInfo.name, "Kept name");
    EXPECT_EQ(Product("5678").mLatestVersion, "");
    EXPECT_TRUE(mLog.Contains(std::string(kParseError) + "No such node (product_sku)"));

    // An entry with an unknown sku is logged, one with neither sku nor product_id is passed over
    // without its name appearing, and the size check below shows that neither adds a product.
    EXPECT_TRUE(mLog.Contains("Server gave an unknown sku/product_id: \n[LOG] ## sku = ghost\n[LOG] ## product_id = "));
    EXPECT_FALSE(mLog.Contains("anonymous"));
    EXPECT_EQ(mProducts.size(), skus.size());
}

TEST_F(ResourcesClientTest, ReleaseNotesPageIsWrittenWhenAResourcesFolderIsSet)
{
    const TestSupport::TempDir resources;
    Corvane::Resources::Instance().SetResourcesFolder(resources.Path().string() + "/");
    sSite->Put("api/resources/soft/notes/windows/latest",
               ResourcesAnswer({Entry("notes", "1.0", "n",
                                      "\"release_notes_html\": \"<p>\\u201cNew\\u201d and it\\u2019s \\u2018fast\\u2019</p>\"")}));
    AddProduct(mProducts, "notes");

    Request("soft", {"notes"});
    // The folder belongs to a process-wide instance. Left set, it would point later tests at this
    // test's temporary folder and break the one that expects no folder to be defined.
    Corvane::Resources::Instance().SetResourcesFolder("");

    const fs::path page = resources.Path() / "temp" / "soft_notes.html";
    EXPECT_EQ(Product("notes").mReleaseNotesUrl, "file://" + page.string());
    EXPECT_EQ(TestSupport::ReadFile(page),
              "<style type=\"text/css\"> \nh1, h2, h3, ul, li,html,p{font-family:Arial, Helvetica, sans-serif; } \n"
              "li{font-size:18px;} \nh3{font-size:20px;}\nhtml{background-color:#f7f7f7;}\np{font-size:18px;}\n"
              "</style>\n\n<p>\"New\" and it's 'fast'</p>");
}

TEST_F(ResourcesClientTest, ReleaseNotesWithoutAResourcesFolderWriteNoPage)
{
    sSite->Put("api/resources/soft/nofolder/windows/latest",
               ResourcesAnswer({Entry("nofolder", "1.2", "n", "\"release_notes_html\": \"<p>notes</p>\"")}));
    AddProduct(mProducts, "nofolder");

    Request("soft", {"nofolder"});

    EXPECT_TRUE(mLog.Contains("Resources Folder not yet defined"));
    EXPECT_EQ(Product("nofolder").mReleaseNotesUrl, "");
    // Release notes that cannot be written do not fail the product: the rest of its description is
    // still stored.
    EXPECT_EQ(Product("nofolder").mLatestVersion, "1.2");
}

TEST_F(ResourcesClientTest, AnswersThatAreNotJsonAreInvalidResponses)
{
    sSite->Put("api/resources/soft/broken/windows/latest", "{\"resources\": [");
    AddProduct(mProducts, "broken");
    AddProduct(mProducts, "missing");

    // Two calls, since both skus in one call would share a single path. Nothing is put for
    // "missing", so whatever the site replies there must also count as an invalid response.
    Request("soft", {"broken"});
    Request("soft", {"missing"});

    EXPECT_TRUE(mLog.Contains("Invalid json format Response: "));
    EXPECT_TRUE(mLog.Contains("Received:\n{\"resources\": ["));
    EXPECT_TRUE(mLog.Contains(" Could not get product information for broken: invalid response (no response or invalid json format"));
    EXPECT_TRUE(mLog.Contains(" Could not get product information for missing: invalid response (no response or invalid json format"));
    // The site did reply both times, so neither case may be reported as a failed connection.
    EXPECT_FALSE(mLog.Contains(" Could not connect to resources server."));
}

// Groups are asked in type order; no usable response ends the call, a body
// cut short only ends its own group.
TEST(ResourcesClientFaultTest, NoResponseStopsLaterGroupsAndAnInterruptedBodyDoesNot)
{
    LogCapture log;
    FaultServer faults;
    const std::string later = "/api/resources/later/B/windows/latest";
    // The later group has a valid, empty answer ready, so whether it was asked shows in the
    // request count alone.
    faults.Program(later, FaultServer::Make("200 OK", ResourcesAnswer({})));
    ProductMap products;
    AddProduct(products, "A", "early");
    AddProduct(products, "B", "later");
    const AnswerTrust trust;
    const ResourcesClient client(faults.Url(""), "windows", {}, trust);
    const RequestGroups groups = {{"early", {"A"}}, {"later", {"B"}}};

    FaultServer::Reply noResponse;
    // The connection succeeds, but these bytes are no HTTP status line, so the client has no
    // response to work with and reports it like a failed connection.
    noResponse.head = "garbage";
    noResponse.body = "";
    faults.Program("/api/resources/early/A/windows/latest", noResponse);
    client.RequestResources(groups, products);
    EXPECT_EQ(faults.Requests().size(), 1u);
    EXPECT_TRUE(log.Contains(" Could not connect to resources server."));

    FaultServer::Reply cutShort = FaultServer::Make("200 OK", std::string(1000, ' '));
    // Ten of the 1000 body bytes are sent, so the reply starts as a proper 200 and then breaks
    // off.
    cutShort.sendBytes = 10;
    faults.Program("/api/resources/early/A/windows/latest", cutShort);
    client.RequestResources(groups, products);
    // The count runs on from the first call: one request then, plus the early and the later group
    // now, makes three.
    EXPECT_EQ(faults.Requests().size(), 3u);
    EXPECT_TRUE(log.Contains("Failed to get resources, connection interrupted."));
    EXPECT_TRUE(log.Contains(" Could not get product information for A: invalid response (no response or invalid json format"));
}

TEST(GetJsonTest, AnswersAreBoundedInSize)
{
    LogCapture log;
    FaultServer faults;
    const std::string json = "{\"resources\": []}";
    // Trailing spaces are valid JSON, so size alone decides. The text has 17 characters; 16777199
    // spaces bring it to exactly 16777216 bytes, which is accepted, and one more space is refused.
    faults.Program("/limit", FaultServer::Make("200 OK", json + std::string(kMaxJsonAnswerBytes - json.size(), ' ')));
    faults.Program("/over", FaultServer::Make("200 OK", json + std::string(kMaxJsonAnswerBytes + 1 - json.size(), ' ')));
    HttpClient client;
    boost::property_tree::ptree tree;

    EXPECT_TRUE(GetJson(client, faults.Url("/limit"), tree, {}));
    EXPECT_FALSE(GetJson(client, faults.Url("/over"), tree, {}));
    EXPECT_TRUE(log.Contains("Failed to get resources, response larger than 16777216 bytes."));
}

TEST(GetJsonTest, AnUnreadableUrlIsRefusedWithoutThrowing)
{
    LogCapture log;
    HttpClient client;
    boost::property_tree::ptree tree;

    // The bracket opens an IPv6 address that is never closed, so the URL cannot be parsed. Callers
    // get false and a log line, as for other failures, and need not catch anything.
    EXPECT_FALSE(GetJson(client, "http://[broken/api", tree, {}));
    EXPECT_TRUE(log.Contains("Failed to get resources, invalid URL http://[broken/api"));
}
