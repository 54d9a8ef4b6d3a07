// Whole runs of the real updater through a real proxy (tinyproxy): plain
// requests, CONNECT tunnels, a resumed download, no_proxy, proxy credentials,
// a proxy that is down and proxy settings that cannot be used.
#include "tests/integration/updater/UpdaterFixture.h"

#include "tests/support/NginxServer.h"
#include "tests/support/TinyproxyServer.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace fs = boost::filesystem;
using TestSupport::FaultServer;
using TestSupport::TinyproxyServer;
using namespace UpdaterTests;

namespace {

// Compared for equality with the logged uri, so a query string added by the updater would make
// requests go uncounted.
std::string ResourcesPath(const std::string& inSku)
{
    return "/api/resources/soft/" + inSku + "/windows/latest";
}

// Serves both as the fault server's key and as the uri looked up in nginx's list, so it must
// follow the layout that Publish gives to a release.
std::string InstallerPath(const std::string& inSku)
{
    return "/files/" + inSku + "/2.0.0/" + inSku + "-setup.exe";
}

// True when there are addresses and all are inAddress.
bool AllFrom(const std::vector<std::string>& inAddresses, const std::string& inAddress)
{
    // all_of is true for an empty range; without the first test a run that sent no request at all
    // would pass.
    return !inAddresses.empty() && std::all_of(inAddresses.begin(), inAddresses.end(),
                                               [&](const std::string& inOne) { return inOne == inAddress; });
}

constexpr std::size_t kCutAt = 50000;
// 50000 - 32768 = 17232, the first byte the second request must ask for.
constexpr std::size_t kResumeAt = kCutAt - 32768; // the downloader fetches its last 32 KiB again

// The first answer for the installer is cut after kCutAt bytes; the resumed
// request gets the rest.
void ProgramCutThenResume(FaultServer& ioFaults, const std::string& inSku, const fs::path& inInstaller)
{
    // The installer must be longer than kCutAt, or nothing is cut and no second request follows.
    // The caller uses 120000 bytes.
    const std::string content = TestSupport::ReadFile(inInstaller);
    FaultServer::Reply cut = FaultServer::Make("200 OK", content);
    cut.sendBytes = kCutAt;
    ioFaults.ProgramSequence(InstallerPath(inSku), {cut, PartialReply(content, kResumeAt)});
}

void ExpectResumed(const FaultServer& inFaults)
{
    const std::vector<std::string> requests = inFaults.Requests();
    // An ASSERT, because the lines below index both requests: with fewer it leaves before reading
    // past the end.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].find("Range:"), std::string::npos);
    // The trailing "-" and line break pin the whole value: a range with an end, or a longer number
    // starting with the same digits, does not match.
    EXPECT_NE(requests[1].find("Range: bytes=" + std::to_string(kResumeAt) + "-\r\n"), std::string::npos)
        << requests[1];
}

std::size_t CountContaining(const std::vector<std::string>& inLines, const std::string& inText)
{
    // Counts lines, not occurrences: a line that holds the text twice counts once.
    return static_cast<std::size_t>(std::count_if(inLines.begin(), inLines.end(), [&](const std::string& inLine) {
        return inLine.find(inText) != std::string::npos;
    }));
}

} // namespace

class ProxyEndToEndTest : public UpdaterFixture
{
protected:
    static constexpr const char* kUser = "updater";
    static constexpr const char* kPassword = "pa55word";

    static void SetUpTestSuite()
    {
        StartServers(true);
        sProxy = std::make_unique<TinyproxyServer>();
        sAuthProxy = std::make_unique<TinyproxyServer>(TinyproxyServer::Options{kUser, kPassword});
    }
    static void TearDownTestSuite()
    {
        // Stopped here and not left to the destruction of statics at program end; the proxies go
        // before the servers they forward to.
        sAuthProxy.reset();
        sProxy.reset();
        StopServers();
    }

    // The address each request nginx served for inPath came from.
    static std::vector<std::string> ArrivalsOf(const std::string& inPath)
    {
        std::vector<std::string> addresses;
        for (const auto& request : sNginx->Requests()) {
            // The whole uri has to match, so requests of other tests, whose paths hold other skus,
            // are left out.
            if (request.get<std::string>("uri") == inPath) {
                addresses.push_back(request.get<std::string>("remote_addr"));
            }
        }
        return addresses;
    }

    // Publishes inSku over HTTPS; returns the server URL. The permalinks
    // carry inUserInfo ("user:password", as the URL writes it) when given.
    std::string PublishOverHttps(const std::string& inSku, const std::string& inUserInfo = "")
    {
        const std::string server = sNginx->HttpsUrl("");
        // The user info goes into the base of the permalinks only. The returned URL is without it,
        // so the request for the resources carries no credentials.
        Publish(inSku, MakeInstaller(inSku + "-setup.exe"), "", WithUserInfo(server, inUserInfo));
        return server;
    }

    std::string PublishOverHttp(const std::string& inSku, const std::string& inUserInfo)
    {
        Publish(inSku, MakeInstaller(inSku + "-setup.exe"), "", WithUserInfo(sNginx->HttpUrl(""), inUserInfo));
        return sNginx->HttpUrl("");
    }

    static std::string WithUserInfo(const std::string& inUrl, const std::string& inUserInfo)
    {
        const std::size_t authority = inUrl.find("://") + 3;
        return inUserInfo.empty() ? inUrl : inUrl.substr(0, authority) + inUserInfo + "@" + inUrl.substr(authority);
    }

    // Takes a copy and returns it, so that a test can wrap its variables in the call. A run over
    // plain HTTP may carry the setting as well.
    static Environment TrustingTestCa(Environment inEnvironment)
    {
        inEnvironment.emplace_back("SSL_CERT_FILE", (TestSupport::TestCertificates() / "ca.pem").string());
        return inEnvironment;
    }

    static inline std::unique_ptr<TinyproxyServer> sProxy;
    static inline std::unique_ptr<TinyproxyServer> sAuthProxy;
};

TEST_F(ProxyEndToEndTest, PlainUpdateGoesThroughTheProxyWithWholeUrls)
{
    const std::string sku = "proxy-http";
    const std::string server = Publish(sku, MakeInstaller(sku + "-setup.exe"));
    auto updater = StartUpdater(sku, server, {{"http_proxy", sProxy->Url()}});
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(false));

    // The updater asks for the resources more than once; every request goes through the proxy.
    const std::vector<std::string> proxied = sProxy->Requests();
    // nginx's own count is the measure: the proxy must have seen as many requests as arrived, so
    // one that went round it would make the numbers differ.
    const std::vector<std::string> resources = ArrivalsOf(ResourcesPath(sku));
    EXPECT_EQ(CountContaining(proxied, "GET " + server + ResourcesPath(sku) + " HTTP/1.1"), resources.size());
    EXPECT_EQ(CountContaining(proxied, "GET " + server + InstallerPath(sku) + " HTTP/1.1"), 1u);
    // Also rules out that both counts above were zero, as AllFrom fails on an empty list.
    EXPECT_TRUE(AllFrom(resources, TinyproxyServer::kOutgoingAddress));
    EXPECT_TRUE(AllFrom(ArrivalsOf(InstallerPath(sku)), TinyproxyServer::kOutgoingAddress));
}

TEST_F(ProxyEndToEndTest, SecureUpdateGoesThroughATunnel)
{
    const std::string sku = "proxy-https";
    const std::string server = PublishOverHttps(sku);
    auto updater = StartUpdater(sku, server, TrustingTestCa({{"https_proxy", sProxy->Url()}}));
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(false));

    // Inside a tunnel the proxy sees only this line, neither path nor sku. The check therefore
    // counts tunnels against the requests that nginx logged.
    const std::string tunnel = "CONNECT localhost:" + std::to_string(sNginx->HttpsPort()) + " HTTP/1.1";
    const std::vector<std::string> resources = ArrivalsOf(ResourcesPath(sku));
    const std::vector<std::string> downloads = ArrivalsOf(InstallerPath(sku));
    // Holds only while each request opens a tunnel of its own and no other test of this suite
    // sends tunnels to this port through the open proxy.
    EXPECT_EQ(CountContaining(sProxy->Requests(), tunnel), resources.size() + downloads.size());
    EXPECT_TRUE(AllFrom(resources, TinyproxyServer::kOutgoingAddress));
    EXPECT_TRUE(AllFrom(downloads, TinyproxyServer::kOutgoingAddress));
}

// The host-name check inside a tunnel: see the network tests (it needs a host
// that is not loopback).
TEST_F(ProxyEndToEndTest, UntrustedServerIsRefusedInsideTheTunnel)
{
    const std::string sku = "proxy-untrusted";
    // Same host, other port. The test authority is given to the updater, so the refusal is due to
    // this server's certificate and not to a missing setting.
    const std::string server = "https://localhost:" + std::to_string(sNginx->UntrustedPort());
    Publish(sku, MakeInstaller(sku + "-setup.exe"), "", server);
    auto updater = StartUpdater(sku, server, TrustingTestCa({{"https_proxy", sProxy->Url()}}));
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 1) << Log();
    const std::string tunnel = "CONNECT localhost:" + std::to_string(sNginx->UntrustedPort()) + " ";
    // At least one, because the number of attempts is not what is tested. It shows that the proxy
    // was used and the failure came after the tunnel was asked for.
    EXPECT_GE(CountContaining(sProxy->Requests(), tunnel), 1u);
    EXPECT_TRUE(ArrivalsOf(ResourcesPath(sku)).empty()) << "no request is sent to a server that is not trusted";
}

TEST_F(ProxyEndToEndTest, DownloadCutMidBodyIsResumedThroughTheProxy)
{
    const std::string sku = "proxy-resume";
    // Outlives the updater, being declared before it, so the resumed request still finds its
    // server.
    FaultServer faults;
    const fs::path installer = MakeInstaller(sku + "-setup.exe", 120000);
    ProgramCutThenResume(faults, sku, installer);
    // Only the release's files come from the fault server; the answer is asked from the returned
    // address.
    const std::string server = Publish(sku, installer, "", faults.Url(""));
    auto updater = StartUpdater(sku, server, {{"http_proxy", sProxy->Url()}});
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    ExpectResumed(faults);
    // Both the cut request and the resumed one must pass the proxy. The space after the URL ends
    // the path, so no longer path is counted.
    EXPECT_EQ(CountContaining(sProxy->Requests(), "GET " + faults.Url(InstallerPath(sku)) + " "), 2u);
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(false));
}

TEST_F(ProxyEndToEndTest, NoProxyHostsAreAskedDirectly)
{
    const std::string sku = "proxy-bypass";
    const std::string server = Publish(sku, MakeInstaller(sku + "-setup.exe"));
    auto updater = StartUpdater(sku, server, {{"http_proxy", sProxy->Url()}, {"no_proxy", "localhost,127.0.0.1"}});
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    // A proxied plain request names the full URL, so the sku would show up here. Searching for it
    // leaves out the requests other tests sent through the same proxy.
    EXPECT_EQ(CountContaining(sProxy->Requests(), sku), 0u);
    EXPECT_TRUE(AllFrom(ArrivalsOf(ResourcesPath(sku)), "127.0.0.1"));
    EXPECT_TRUE(AllFrom(ArrivalsOf(InstallerPath(sku)), "127.0.0.1"));
    EXPECT_NE(Log().find("Proxy: direct"), std::string::npos) << Log();
}

// tinyproxy answers credentials it does not accept with 401, not 407: for a
// CONNECT only the proxy can have answered, for a plain request the server could.
// At debug level, with permalinks that carry credentials of their own (the
// server ignores them): no form of either password is logged.
TEST_F(ProxyEndToEndTest, ProxyCredentialsDecideTheOutcome)
{
    struct Case {
        const char* name;
        bool secure;
        std::string credentials;
        int exitCode;
        bool refusalLogged;
        std::string permalinkPassword; // as the permalink writes it
        std::string permalinkSecret;   // the password it decodes to
    };
    const std::string wrong = std::string(kUser) + ":n0t-it";
    const std::string right = std::string(kUser) + ":" + kPassword;
    // The permalink passwords vary in what a redaction must cope with: a plain or escaped "@",
    // more than one colon, an escaped "/" and "#". In the last row "%25" stands for a percent
    // sign, so decoding once still leaves "%40" and only a second decoding would give "@".
    const std::vector<Case> cases = {
        {"none-http", false, "", 1, true, "p@ss", "p@ss"},
        {"bad-http", false, wrong, 1, false, "p%40ss%3Aw", "p@ss:w"},
        {"none-https", true, "", 1, true, "a%2Fb%23c", "a/b#c"},
        {"bad-https", true, wrong, 1, true, "p:ss:w", "p:ss:w"},
        {"right-http", false, right, 0, false, "q@r:s@t", "q@r:s@t"},
        {"right-https", true, right, 0, false, "x%2540y", "x%40y"},
    };
    // Must be set before the updaters start. The most talkative level gives the search for
    // passwords the most to look through.
    mLogLevel = "debug";
    const std::string refusal = "Proxy 127.0.0.1:" + std::to_string(sAuthProxy->Port()) + " refused the request";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases write to the same log and the same record. What an earlier case left would
        // satisfy or break the checks of the next; removing a file that is not there is no error.
        fs::remove(LogPath());
        fs::remove(mProductRecord);
        const std::string sku = std::string("proxy-auth-") + c.name;
        const std::string permalinkUser = "dl:" + c.permalinkPassword;
        const std::string server = c.secure ? PublishOverHttps(sku, permalinkUser) : PublishOverHttp(sku, permalinkUser);
        const std::string variable = c.secure ? "https_proxy" : "http_proxy";
        // Empty credentials stand for a proxy URL without any. The authority is trusted in each
        // case, so a secure run cannot fail for its certificate instead of the proxy's refusal.
        auto updater = StartUpdater(sku, server, TrustingTestCa({{variable, sAuthProxy->Url(c.credentials)}}));
        EXPECT_EQ(updater->Wait(kRunTimeoutMs), c.exitCode) << Log();
        // The product records its start, so the record must exist after a successful run and be
        // absent after a refused one.
        EXPECT_EQ(fs::exists(mProductRecord), c.exitCode == 0);
        EXPECT_EQ(Log().find(refusal) != std::string::npos, c.refusalLogged) << Log();
        // Looks for each password both as written in the URL and as decoded, since a redaction
        // that knows one form could let the other through.
        for (const std::string& secret : {std::string(kPassword), std::string("n0t-it"), c.permalinkPassword,
                                          c.permalinkSecret}) {
            EXPECT_EQ(Log().find(secret), std::string::npos) << secret << " is logged:\n" << Log();
        }
        // Asked of successful runs only: the others end with exit code 1 at the proxy, before the
        // installer is fetched. Finding the mask shows that the URL was logged, so the absence of
        // passwords is not due to a silent log.
        if (c.exitCode == 0) {
            EXPECT_NE(Log().find("://***@"), std::string::npos) << "the permalink is logged, redacted";
        }
    }
}

TEST_F(ProxyEndToEndTest, ProxyThatIsDownEndsAsAnUnreachableServer)
{
    const std::string sku = "proxy-down";
    const std::string server = Publish(sku, MakeInstaller(sku + "-setup.exe"));
    // A port that was free a moment ago, so the connection to the proxy is refused while the
    // server itself is up.
    const std::string down = "http://127.0.0.1:" + std::to_string(TestSupport::FreePort("127.0.0.1"));
    auto updater = StartUpdater(sku, server, {{"http_proxy", down}});
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 1) << Log();
    EXPECT_FALSE(fs::exists(mProductRecord));
    // The server could have been reached directly; no arrival means that the updater did not fall
    // back to that.
    EXPECT_TRUE(ArrivalsOf(ResourcesPath(sku)).empty());
}

// Going direct would go around the proxy: nothing is asked of the server, nor
// of the proxy, and the run ends as for a server that cannot be reached.
TEST_F(ProxyEndToEndTest, UnusableProxySettingEndsAsAnUnreachableServer)
{
    struct Case {
        const char* name;
        bool secure;
        const char* variable;
        const char* scheme;
    };
    // Each variable has to apply to the scheme of its server, or it would be ignored and the
    // update would succeed: all_proxy and http_proxy go with the plain server, https_proxy with
    // the secure one.
    const std::vector<Case> cases = {
        {"socks5-all", false, "all_proxy", "socks5"},
        {"https-https", true, "https_proxy", "https"},
        {"socks4-http", false, "http_proxy", "socks4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the message of an earlier case from satisfying the search at the end of the loop.
        fs::remove(LogPath());
        const std::string sku = std::string("proxy-unusable-") + c.name;
        const std::string server = c.secure ? PublishOverHttps(sku) : Publish(sku, MakeInstaller(sku + "-setup.exe"));
        // Points at the proxy that is running. The run can then fail only for the scheme, not for
        // a dead port, and any attempt to connect with a request would be logged there.
        const std::string proxy = std::string(c.scheme) + "://127.0.0.1:" + std::to_string(sProxy->Port());
        // Taken before the start, because the proxy's list already holds the requests of earlier
        // tests; only growth counts.
        const std::size_t proxied = sProxy->Requests().size();
        auto updater = StartUpdater(sku, server, TrustingTestCa({{c.variable, proxy}}));
        EXPECT_EQ(updater->Wait(kRunTimeoutMs), 1) << Log();
        EXPECT_FALSE(fs::exists(mProductRecord));
        EXPECT_TRUE(ArrivalsOf(ResourcesPath(sku)).empty());
        EXPECT_EQ(sProxy->Requests().size(), proxied);
        // The message names the variable as well as the scheme, for example "all_proxy: socks5",
        // so the right setting must have been the one rejected.
        EXPECT_NE(Log().find("Unsupported proxy scheme for " + std::string(c.variable) + ": " + c.scheme),
                  std::string::npos)
            << Log();
    }
}
