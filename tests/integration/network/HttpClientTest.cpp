#include "updatemanager/src/net/HttpClient.h"

#include "tests/support/FaultServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NginxServer.h"
#include "tests/support/ServedSite.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestData.h"

#include <Poco/Net/HTTPSClientSession.h>
#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;
using Corvane::UpdateManager::HttpClient;
using TestSupport::FaultServer;
using TestSupport::NginxServer;
using TestSupport::PatternBytes;

namespace {


// Reads the whole body the way the downloader does.
std::string ReadBody(HttpClient& ioClient, std::ostream& ioOut)
{
    if (ioClient.mResponseOk) {
        while (ioClient.HasBytesToRead()) {
            ioClient.Read(ioOut);
        }
    }
    std::ostringstream copy;
    copy << ioOut.rdbuf();
    return copy.str();
}

std::string Fetch(HttpClient& ioClient, const std::string& inUrl, std::int64_t inStart = 0)
{
    ioClient.mStartPosition = inStart;
    ioClient.Get(inUrl, {});
    std::stringstream body;
    return ReadBody(ioClient, body);
}

} // namespace

class HttpClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sSite = std::make_unique<TestSupport::ServedSite>();
        sNginx = &sSite->Nginx();
        const fs::path root = sSite->Root();
        fs::create_directories(root / "dl" / "with space");
        fs::create_directories(root / "private");
        TestSupport::WriteFile(root / "dl" / "tool.setup.exe", PatternBytes(1500));
        TestSupport::WriteFile(root / "dl" / "k1000.bin", PatternBytes(1000));
        TestSupport::WriteFile(root / "dl" / "with space" / "f.bin", "spaced");
        TestSupport::WriteFile(root / "private" / "secret.txt", "authorised");
    }
    static void TearDownTestSuite() { sSite.reset(); }

    static std::unique_ptr<TestSupport::ServedSite> sSite;
    static NginxServer* sNginx;
    HttpClient mClient;
    FaultServer mFaults;
};

std::unique_ptr<TestSupport::ServedSite> HttpClientTest::sSite;
NginxServer* HttpClientTest::sNginx = nullptr;

TEST_F(HttpClientTest, PlainDownloadWithoutRangeCompletes)
{
    const std::size_t before = sNginx->Requests().size();
    EXPECT_EQ(Fetch(mClient, sNginx->HttpUrl("/dl/tool.setup.exe")), PatternBytes(1500));
    EXPECT_EQ(mClient.mResult, HttpClient::kResultComplete);
    EXPECT_EQ(mClient.mContentLength, 1500);
    EXPECT_EQ(mClient.mFileExtension, ".exe");
    EXPECT_DOUBLE_EQ(mClient.mProgressFraction, 1.0);
    const auto requests = sNginx->Requests(before + 1);
    EXPECT_EQ(requests.back().get<std::string>("range"), "");
}

TEST_F(HttpClientTest, UrlWithoutSchemeIsPlainAndCapitalHttpsIsSecure)
{
    const std::string hostPort = "127.0.0.1:" + std::to_string(sNginx->HttpPort());
    EXPECT_EQ(Fetch(mClient, hostPort + "/dl/k1000.bin"), PatternBytes(1000));
    EXPECT_EQ(mClient.mResult, HttpClient::kResultComplete);
    const std::string secure = "HTTPS://localhost:" + std::to_string(sNginx->HttpsPort()) + "/dl/k1000.bin";
    EXPECT_EQ(Fetch(mClient, secure), PatternBytes(1000));
    EXPECT_EQ(mClient.mResult, HttpClient::kResultComplete);
}

TEST_F(HttpClientTest, OpenEndedRangeResumesAtTheStart)
{
    const std::size_t before = sNginx->Requests().size();
    mClient.mStartPosition = 1000;
    mClient.Get(sNginx->HttpUrl("/dl/tool.setup.exe"), {});
    ASSERT_TRUE(mClient.mResponseOk);
    EXPECT_EQ(mClient.mContentLength, 500);
    std::stringstream file;
    file << PatternBytes(1000); // what an earlier run left on disk
    const std::string whole = ReadBody(mClient, file);
    EXPECT_EQ(whole, PatternBytes(1500));
    EXPECT_EQ(mClient.mResult, HttpClient::kResultComplete);
    EXPECT_EQ(mClient.mPosition, 1500);
    EXPECT_DOUBLE_EQ(mClient.mProgressFraction, 1.0);
    EXPECT_EQ(sNginx->Requests(before + 1).back().get<std::string>("range"), "bytes=1000-");
}

TEST_F(HttpClientTest, RangeNotSatisfiableMeansCompleteOnlyAtTheExactEnd)
{
    mClient.mStartPosition = 1000;
    mClient.Get(sNginx->HttpUrl("/dl/k1000.bin"), {});
    EXPECT_TRUE(mClient.mResponseOk);
    EXPECT_EQ(mClient.mContentLength, 0);
    EXPECT_FALSE(mClient.HasBytesToRead());
    EXPECT_EQ(mClient.mResult, HttpClient::kResultComplete);

    mClient.mStartPosition = 1100;
    mClient.Get(sNginx->HttpUrl("/dl/k1000.bin"), {});
    EXPECT_FALSE(mClient.mResponseOk);
    EXPECT_EQ(mClient.mContentLength, -100);
    EXPECT_EQ(mClient.mResult, HttpClient::kResultRefused);
}

TEST_F(HttpClientTest, BadContentRangeIsRefused)
{
    mFaults.Program("/f", FaultServer::Make("416 Range Not Satisfiable", "", "Content-Range: bytes */lots\r\n"));
    TestSupport::LogCapture log;
    mClient.mStartPosition = 10;
    mClient.Get(mFaults.Url("/f"), {});
    EXPECT_FALSE(mClient.mResponseOk);
    EXPECT_EQ(mClient.mResult, HttpClient::kResultRefused);
    EXPECT_TRUE(log.Contains("| web         | error   | Bad response header: Content-Range: bytes */lots\n"));
}

TEST_F(HttpClientTest, NotFoundIsRefusedWithTheBodyInTheErrorLine)
{
    TestSupport::LogCapture log;
    mClient.Get(sNginx->HttpUrl("/dl/missing.exe"), {});
    EXPECT_FALSE(mClient.mResponseOk);
    EXPECT_EQ(mClient.mResult, HttpClient::kResultRefused);
    EXPECT_TRUE(log.Contains("| error   | Request /dl/missing.exe failed,\n  response:\nHTTP/1.1 404 Not Found\r\n"));
    EXPECT_TRUE(log.Contains("<title>404 Not Found</title>"));
}

struct RefusedBodyCase {
    const char* name;
    FaultServer::Reply reply;
};

void PrintTo(const RefusedBodyCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

class HttpClientRefusedBodyTest : public ::testing::TestWithParam<RefusedBodyCase> {};

FaultServer::Reply Endless(const std::string& inHeaders)
{
    FaultServer::Reply reply = FaultServer::Make("500 Internal Server Error", PatternBytes(4096), inHeaders, false);
    reply.endless = true;
    return reply;
}

// Only the head the error line keeps is read; the rest may never end.
TEST_P(HttpClientRefusedBodyTest, OnlyTheLoggedHeadIsRead)
{
    FaultServer faults;
    faults.Program("/big", GetParam().reply);
    TestSupport::LogCapture log;
    HttpClient client;
    client.Get(faults.Url("/big"), {});
    EXPECT_FALSE(client.mResponseOk);
    EXPECT_EQ(client.mResult, HttpClient::kResultRefused);
    const auto records = log.Records();
    const auto line = std::find_if(records.begin(), records.end(), [](const TestSupport::LogCapture::Record& r) {
        return r.message.rfind("Request /big failed,\n  response:\nHTTP/1.1 ", 0) == 0;
    });
    ASSERT_NE(line, records.end());
    EXPECT_LT(line->message.size(), 70u * 1024);
    EXPECT_NE(line->message.find("[more bytes not read]"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpClientRefusedBodyTest, ::testing::Values(
    RefusedBodyCase{"LargeBody", FaultServer::Make("404 Not Found", std::string(1 << 20, 'x'))},
    RefusedBodyCase{"EndlessBodyWithoutLength", Endless("")},
    RefusedBodyCase{"EndlessBodyOfSomeGigabytes", Endless("Content-Length: 5000000000\r\n")}));

struct BodyCase {
    const char* name;
    FaultServer::Reply reply;
    int result;
    std::size_t received;
    std::int64_t start = 0; // asked from this byte
    std::int64_t startAfterGet = 0; // where the body begins in the resource
};

void PrintTo(const BodyCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

class HttpClientBodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(HttpClientBodyTest, EndsWithTheRightResult)
{
    FaultServer faults;
    faults.Program("/f.bin", GetParam().reply);
    HttpClient client;
    const std::string body = Fetch(client, faults.Url("/f.bin"), GetParam().start);
    EXPECT_EQ(client.mResult, GetParam().result);
    EXPECT_EQ(body.size(), GetParam().received);
    EXPECT_EQ(client.mStartPosition, GetParam().startAfterGet);
}

FaultServer::Reply CutAfter(std::size_t inBytes)
{
    FaultServer::Reply reply = FaultServer::Make("200 OK", PatternBytes(500));
    reply.sendBytes = inBytes;
    return reply;
}

// The last 500 bytes of a 1500-byte resource, under the given Content-Range
// (none when empty) and, when given, a Content-Length header of its own.
FaultServer::Reply Partial(const std::string& inContentRange, const std::string& inLength = "")
{
    const std::string range = inContentRange.empty() ? "" : "Content-Range: " + inContentRange + "\r\n";
    return FaultServer::Make("206 Partial Content", PatternBytes(1500).substr(1000), range + inLength, inLength.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpClientBodyTest, ::testing::Values(
    BodyCase{"CutShortIsInterrupted", CutAfter(300), HttpClient::kResultInterrupted, 300},
    BodyCase{"NoLengthEndsComplete", FaultServer::Make("200 OK", PatternBytes(700), "", false), HttpClient::kResultComplete, 700},
    BodyCase{"RedirectBodyIsTheContent", FaultServer::Make("302 Found", "moved", "Location: /elsewhere\r\n"),
             HttpClient::kResultComplete, 5},
    // Asked from byte 1000: a part is judged against that start.
    BodyCase{"PartFromTheStartIsTaken", Partial("bytes 1000-1499/1500"), HttpClient::kResultComplete, 500, 1000, 1000},
    BodyCase{"WholeResourceRestartsAtZero", FaultServer::Make("200 OK", PatternBytes(1500)), HttpClient::kResultComplete,
             1500, 1000, 0},
    BodyCase{"PartFromElsewhereIsRefused", Partial("bytes 0-499/1500"), HttpClient::kResultRefused, 0, 1000, 1000},
    BodyCase{"PartWithoutRangeIsRefused", Partial(""), HttpClient::kResultRefused, 0, 1000, 1000},
    // 1000 + this length is past the largest signed 64-bit value.
    BodyCase{"LengthPastTheLargestOffsetIsRefused", Partial("bytes 1000-1499/*", "Content-Length: 9223372036854775000\r\n"),
             HttpClient::kResultNoResponse, 0, 1000, 1000}));

TEST_F(HttpClientTest, ContentDispositionOverridesTheUrlExtension)
{
    mFaults.Program("/get/setup.exe", FaultServer::Make("200 OK", "z", "Content-Disposition: attachment; filename=\"pack.zip\"\r\n"));
    mFaults.Program("/get/other.exe", FaultServer::Make("200 OK", "z", "Content-Disposition: attachment; filename=README\r\n"));
    mFaults.Program("/get/", FaultServer::Make("200 OK", "z"));
    Fetch(mClient, mFaults.Url("/get/setup.exe"));
    EXPECT_EQ(mClient.mFileExtension, ".zip");
    Fetch(mClient, mFaults.Url("/get/other.exe"));
    EXPECT_EQ(mClient.mFileExtension, ".exe");
    Fetch(mClient, mFaults.Url("/get/"));
    EXPECT_EQ(mClient.mFileExtension, "");
}

TEST_F(HttpClientTest, UnreachablePortGivesNoResponse)
{
    TestSupport::LogCapture log;
    const std::string url = "http://127.0.0.1:" + std::to_string(TestSupport::FreePort("127.0.0.1")) + "/f.exe";
    mClient.Get(url, {});
    EXPECT_FALSE(mClient.mResponseOk);
    EXPECT_EQ(mClient.mResult, HttpClient::kResultNoResponse);
    EXPECT_TRUE(log.Contains("| web         | error   | Error connecting to " + url + ": "));
}

TEST_F(HttpClientTest, PercentSignIsEncodedAgain)
{
    const std::size_t before = sNginx->Requests().size();
    Fetch(mClient, sNginx->HttpUrl("/dl/with%20space/f.bin"));
    EXPECT_EQ(sNginx->Requests(before + 1).back().get<std::string>("uri"), "/dl/with%2520space/f.bin");
}

TEST_F(HttpClientTest, SessionIsKeptForTheSamePlaceOnly)
{
    Fetch(mClient, sNginx->HttpUrl("/dl/k1000.bin"));
    const auto* first = mClient.mSession.get();
    Fetch(mClient, sNginx->HttpUrl("/dl/tool.setup.exe"));
    EXPECT_EQ(mClient.mSession.get(), first);
    // A new session may reuse the old one's memory: compare where they lead.
    Fetch(mClient, sNginx->HttpsUrl("/dl/k1000.bin", "127.0.0.1"));
    EXPECT_EQ(mClient.mResult, HttpClient::kResultComplete);
    EXPECT_EQ(mClient.mSession->getPort(), sNginx->HttpsPort());
    EXPECT_NE(dynamic_cast<Poco::Net::HTTPSClientSession*>(mClient.mSession.get()), nullptr);
    Fetch(mClient, mFaults.Url("/nothing"));
    EXPECT_EQ(mClient.mSession->getPort(), mFaults.Port());
    EXPECT_EQ(dynamic_cast<Poco::Net::HTTPSClientSession*>(mClient.mSession.get()), nullptr);
}

// The user information runs to the authority's last '@', as curl reads it;
// no form of the password reaches the log, at debug level either.
TEST_F(HttpClientTest, BasicCredentialsReachTheServerAndThePasswordIsNeverLogged)
{
    struct Case {
        const char* user;
        const char* password;
        const char* written; // the password as the URL carries it
    };
    const std::vector<Case> cases = {
        {"alice", "s3cr3t:pw", "s3cr3t%3Apw"}, {"bob", "s3cr3t:pw", "s3cr3t:pw"},
        {"carol", "s3@cr3t", "s3@cr3t"},       {"dave", "s3@cr3t", "s3%40cr3t"},
        {"erin", "s3%40cr3t", "s3%2540cr3t"},  {"frank", "s3/cr#3t", "s3%2Fcr%233t"},
    };
    const std::string port = std::to_string(sNginx->HttpPort());
    for (const Case& c : cases) {
        sNginx->AddUser(c.user, c.password);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        TestSupport::LogCapture log;
        const std::string userInfo = std::string(c.user) + ":" + c.written;
        EXPECT_EQ(Fetch(mClient, "http://" + userInfo + "@127.0.0.1:" + port + "/private/secret.txt"), "authorised");
        EXPECT_EQ(mClient.mResult, HttpClient::kResultComplete);
        EXPECT_TRUE(log.Contains("| web         | debug   | Authenticate with " + std::string(c.user) + "\n"));

        mClient.Get("http://" + userInfo + "@127.0.0.1:" + std::to_string(TestSupport::FreePort("127.0.0.1")) + "/x",
                    {});
        EXPECT_TRUE(log.Contains("Error connecting to http://***@127.0.0.1:"));
        EXPECT_FALSE(log.Contains(c.written));
        EXPECT_FALSE(log.Contains(c.password));
    }
}

TEST_F(HttpClientTest, CallerHeadersAreSent)
{
    mFaults.Program("/h", FaultServer::Make("200 OK", "ok"));
    Fetch(mClient, mFaults.Url("/h"), 0);
    mClient.Get(mFaults.Url("/h"), {{"X-Affinity", "beta"}, {"accept", "application/json"}});
    const std::string head = mFaults.Requests().back();
    EXPECT_NE(head.find("X-Affinity: beta\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("ccept: application/json\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("Range:"), std::string::npos);
}
