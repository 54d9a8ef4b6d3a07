// Whole runs of the real updater through a real proxy (tinyproxy): plain
// requests, CONNECT tunnels, a resumed download, no_proxy, proxy credentials
// and a proxy that is down.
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

std::string ResourcesPath(const std::string& inSku)
{
    return "/api/resources/soft/" + inSku + "/windows/latest";
}

std::string InstallerPath(const std::string& inSku)
{
    return "/files/" + inSku + "/2.0.0/" + inSku + "-setup.exe";
}

// True when there are addresses and all are inAddress.
bool AllFrom(const std::vector<std::string>& inAddresses, const std::string& inAddress)
{
    return !inAddresses.empty() && std::all_of(inAddresses.begin(), inAddresses.end(),
                                               [&](const std::string& inOne) { return inOne == inAddress; });
}

constexpr std::size_t kCutAt = 50000;
constexpr std::size_t kResumeAt = kCutAt - 32768; // the downloader fetches its last 32 KiB again

// The first answer for the installer is cut after kCutAt bytes; the resumed
// request gets the rest.
void ProgramCutThenResume(FaultServer& ioFaults, const std::string& inSku, const fs::path& inInstaller)
{
    const std::string content = TestSupport::ReadFile(inInstaller);
    FaultServer::Reply cut = FaultServer::Make("200 OK", content);
    cut.sendBytes = kCutAt;
    ioFaults.ProgramSequence(InstallerPath(inSku), {cut, PartialReply(content, kResumeAt)});
}

void ExpectResumed(const FaultServer& inFaults)
{
    const std::vector<std::string> requests = inFaults.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].find("Range:"), std::string::npos);
    EXPECT_NE(requests[1].find("Range: bytes=" + std::to_string(kResumeAt) + "-\r\n"), std::string::npos)
        << requests[1];
}

std::size_t CountContaining(const std::vector<std::string>& inLines, const std::string& inText)
{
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
        sAuthProxy.reset();
        sProxy.reset();
        StopServers();
    }

    // The address each request nginx served for inPath came from.
    static std::vector<std::string> ArrivalsOf(const std::string& inPath)
    {
        std::vector<std::string> addresses;
        for (const auto& request : sNginx->Requests()) {
            if (request.get<std::string>("uri") == inPath) {
                addresses.push_back(request.get<std::string>("remote_addr"));
            }
        }
        return addresses;
    }

    // Publishes inSku over HTTPS; returns the server URL.
    std::string PublishOverHttps(const std::string& inSku)
    {
        const std::string server = sNginx->HttpsUrl("");
        Publish(inSku, MakeInstaller(inSku + "-setup.exe"), "", server);
        return server;
    }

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
    const std::vector<std::string> resources = ArrivalsOf(ResourcesPath(sku));
    EXPECT_EQ(CountContaining(proxied, "GET " + server + ResourcesPath(sku) + " HTTP/1.1"), resources.size());
    EXPECT_EQ(CountContaining(proxied, "GET " + server + InstallerPath(sku) + " HTTP/1.1"), 1u);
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

    const std::string tunnel = "CONNECT localhost:" + std::to_string(sNginx->HttpsPort()) + " HTTP/1.1";
    const std::vector<std::string> resources = ArrivalsOf(ResourcesPath(sku));
    const std::vector<std::string> downloads = ArrivalsOf(InstallerPath(sku));
    EXPECT_EQ(CountContaining(sProxy->Requests(), tunnel), resources.size() + downloads.size());
    EXPECT_TRUE(AllFrom(resources, TinyproxyServer::kOutgoingAddress));
    EXPECT_TRUE(AllFrom(downloads, TinyproxyServer::kOutgoingAddress));
}

// The host-name check inside a tunnel: see the network tests (it needs a host
// that is not loopback).
TEST_F(ProxyEndToEndTest, UntrustedServerIsRefusedInsideTheTunnel)
{
    const std::string sku = "proxy-untrusted";
    const std::string server = "https://localhost:" + std::to_string(sNginx->UntrustedPort());
    Publish(sku, MakeInstaller(sku + "-setup.exe"), "", server);
    auto updater = StartUpdater(sku, server, TrustingTestCa({{"https_proxy", sProxy->Url()}}));
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 1) << Log();
    const std::string tunnel = "CONNECT localhost:" + std::to_string(sNginx->UntrustedPort()) + " ";
    EXPECT_GE(CountContaining(sProxy->Requests(), tunnel), 1u);
    EXPECT_TRUE(ArrivalsOf(ResourcesPath(sku)).empty()) << "no request is sent to a server that is not trusted";
}

TEST_F(ProxyEndToEndTest, DownloadCutMidBodyIsResumedThroughTheProxy)
{
    const std::string sku = "proxy-resume";
    FaultServer faults;
    const fs::path installer = MakeInstaller(sku + "-setup.exe", 120000);
    ProgramCutThenResume(faults, sku, installer);
    const std::string server = Publish(sku, installer, "", faults.Url(""));
    auto updater = StartUpdater(sku, server, {{"http_proxy", sProxy->Url()}});
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    ExpectResumed(faults);
    EXPECT_EQ(CountContaining(sProxy->Requests(), "GET " + faults.Url(InstallerPath(sku)) + " "), 2u);
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(false));
}

TEST_F(ProxyEndToEndTest, NoProxyHostsAreAskedDirectly)
{
    const std::string sku = "proxy-bypass";
    const std::string server = Publish(sku, MakeInstaller(sku + "-setup.exe"));
    auto updater = StartUpdater(sku, server, {{"http_proxy", sProxy->Url()}, {"no_proxy", "localhost,127.0.0.1"}});
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(CountContaining(sProxy->Requests(), sku), 0u);
    EXPECT_TRUE(AllFrom(ArrivalsOf(ResourcesPath(sku)), "127.0.0.1"));
    EXPECT_TRUE(AllFrom(ArrivalsOf(InstallerPath(sku)), "127.0.0.1"));
    EXPECT_NE(Log().find("Proxy: direct"), std::string::npos) << Log();
}

// tinyproxy answers credentials it does not accept with 401, not 407: for a
// CONNECT only the proxy can have answered, for a plain request the server could.
TEST_F(ProxyEndToEndTest, ProxyCredentialsDecideTheOutcome)
{
    struct Case {
        const char* name;
        bool secure;
        std::string credentials;
        int exitCode;
        bool refusalLogged;
    };
    const std::string wrong = std::string(kUser) + ":n0t-it";
    const std::string right = std::string(kUser) + ":" + kPassword;
    const std::vector<Case> cases = {
        {"none-http", false, "", 1, true},
        {"bad-http", false, wrong, 1, false},
        {"none-https", true, "", 1, true},
        {"bad-https", true, wrong, 1, true},
        {"right-http", false, right, 0, false},
        {"right-https", true, right, 0, false},
    };
    const std::string refusal = "Proxy 127.0.0.1:" + std::to_string(sAuthProxy->Port()) + " refused the request";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(LogPath());
        fs::remove(mProductRecord);
        const std::string sku = std::string("proxy-auth-") + c.name;
        const std::string server = c.secure ? PublishOverHttps(sku) : Publish(sku, MakeInstaller(sku + "-setup.exe"));
        const std::string variable = c.secure ? "https_proxy" : "http_proxy";
        auto updater = StartUpdater(sku, server, TrustingTestCa({{variable, sAuthProxy->Url(c.credentials)}}));
        EXPECT_EQ(updater->Wait(kRunTimeoutMs), c.exitCode) << Log();
        EXPECT_EQ(fs::exists(mProductRecord), c.exitCode == 0);
        EXPECT_EQ(Log().find(refusal) != std::string::npos, c.refusalLogged) << Log();
        EXPECT_EQ(Log().find(kPassword), std::string::npos) << "credentials are never logged";
        EXPECT_EQ(Log().find("n0t-it"), std::string::npos) << "credentials are never logged";
    }
}

TEST_F(ProxyEndToEndTest, ProxyThatIsDownEndsAsAnUnreachableServer)
{
    const std::string sku = "proxy-down";
    const std::string server = Publish(sku, MakeInstaller(sku + "-setup.exe"));
    const std::string down = "http://127.0.0.1:" + std::to_string(TestSupport::FreePort("127.0.0.1"));
    auto updater = StartUpdater(sku, server, {{"http_proxy", down}});
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 1) << Log();
    EXPECT_FALSE(fs::exists(mProductRecord));
    EXPECT_TRUE(ArrivalsOf(ResourcesPath(sku)).empty());
}
