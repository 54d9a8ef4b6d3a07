// TLS cases that need a process or a network namespace of their own (Linux).
#include "tests/integration/network/TlsFixture.h"

#include "tests/support/Capability.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TinyproxyServer.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <sched.h>

#include <cstdlib>

using Corvane::UpdateManager::HttpClient;
using TestSupport::NginxServer;
using TestSupport::ScopedEnvironment;

// Each case sets the TLS context up in a fresh process with its own folders.
class TlsSetUpTest : public TlsTest
{
protected:
    TestSupport::ChildResult Probe(const char* inTmp, const char* inHome, std::uint16_t inPort = sNginx->HttpsPort())
    {
        ScopedEnvironment tmp("TMPDIR", inTmp);
        ScopedEnvironment home("HOME", inHome);
        ScopedEnvironment log("UPDATER_LOG", "console,nocolour,init=debug,description=error");
        return TestSupport::RunProgram({TestPaths::TlsProbe(), Url(inPort)});
    }
    TestSupport::TempDir mHome;
};

// The authorities go to the context from memory: no folder needs to be written.
TEST_F(TlsSetUpTest, NeedsNoWritableFolder)
{
    const TestSupport::ChildResult result = Probe("/nonexistent/tmp", "/nonexistent/home");
    EXPECT_NE(result.output.find("| init        | info    | TLS client context ready\n"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("result=1\n"), std::string::npos) << result.output;
}

// The context is built on a thread of its own: a request made at once waits for it.
TEST_F(TlsSetUpTest, FirstRequestIsJudgedByTheContext)
{
    const TestSupport::ChildResult result =
        Probe(mHome.Path().c_str(), mHome.Path().c_str(), sNginx->UntrustedPort());
    EXPECT_NE(result.output.find("result=5\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("| web         | error   | Certificate refused: "), std::string::npos)
        << result.output;
}

// The system's store on Linux is OpenSSL's folder of hashed certificates;
// SSL_CERT_DIR names another. With no file given, only that folder is asked.
TEST_F(TlsSetUpTest, AuthorityInTheHashedFolderOfSslCertDirIsTrusted)
{
    struct Case {
        const char* what;
        bool withTestCa;
        const char* result;
    };
    for (const Case& c : {Case{"test CA in the folder", true, "result=1\n"},
                          Case{"folder without it", false, "result=5\n"}}) {
        SCOPED_TRACE(c.what);
        const TestSupport::TempDir folder;
        if (c.withTestCa) {
            boost::filesystem::copy_file(TestSupport::TestCertificates() / "ca.pem", folder.Path() / "test-ca.pem");
        }
        ASSERT_EQ(TestSupport::RunProgram({"/usr/bin/openssl", "rehash", folder.Path().string()}).exitCode, 0);
        const std::string directory = folder.Path().string();
        const ScopedEnvironment noFile("SSL_CERT_FILE", (directory + "/none.pem").c_str());
        const ScopedEnvironment certDir("SSL_CERT_DIR", directory.c_str());
        const TestSupport::ChildResult result = Probe(mHome.Path().c_str(), mHome.Path().c_str());
        EXPECT_NE(result.output.find(c.result), std::string::npos) << result.output;
    }
}

namespace {

constexpr int kNoNamespace = 77;

// Loopback hosts skip the host-name check, so the wrong-host cases need a
// host of our own: a network namespace with a test address on a dummy link.
// Runs in a child; false when no namespace can be made here.
bool EnterNamespaceWithTestAddress()
{
    // Not a loopback address, although it sits on the namespace's own lo.
    return unshare(CLONE_NEWNET) == 0 && std::system("ip link set lo up && ip addr add 198.18.0.1/32 dev lo") == 0;
}

NginxServer::Options TestAddressOptions()
{
    NginxServer::Options options;
    options.address = "198.18.0.1";
    options.certificates = TestSupport::TestCertificates();
    return options;
}

// The results of fetching from the port for the address and the other-host port, as right * 10 + wrong.
int RightAndWrongHost(const NginxServer& inNginx)
{
    const int right = TlsTest::FetchResult(TlsTest::Url(inNginx.HttpsPort(), "198.18.0.1"));
    const int wrong = TlsTest::FetchResult(TlsTest::Url(inNginx.OtherHostPort(), "198.18.0.1"));
    return right * 10 + wrong;
}

void ExpectRightAcceptedWrongRefused(const TestSupport::ChildResult& inResult)
{
    EXPECT_EQ(inResult.exitCode / 10, HttpClient::kResultComplete) << "the certificate naming the host is accepted";
    EXPECT_EQ(inResult.exitCode % 10, HttpClient::kResultNoResponse) << "the one naming another host is refused";
}

} // namespace

TEST_F(TlsTest, CertificateForAnotherHostIsRefused)
{
    const TestSupport::ChildResult result = TestSupport::RunInChild([] {
        if (!EnterNamespaceWithTestAddress()) {
            return kNoNamespace;
        }
        const NginxServer nginx(sSite->Root(), TestAddressOptions());
        return RightAndWrongHost(nginx);
    });
    REQUIRE_CAPABILITY(result.exitCode != kNoNamespace, "network namespaces cannot be made here (needs root, unshare and ip)");
    ExpectRightAcceptedWrongRefused(result);
}

// Through a CONNECT tunnel the name checked is the server's, not the proxy's
// (a loopback address, which would pass any certificate).
TEST_F(TlsTest, CertificateForAnotherHostIsRefusedThroughATunnel)
{
    const TestSupport::ChildResult result = TestSupport::RunInChild([] {
        if (!EnterNamespaceWithTestAddress()) {
            return kNoNamespace;
        }
        const NginxServer nginx(sSite->Root(), TestAddressOptions());
        const TestSupport::TinyproxyServer proxy;
        const std::string proxyUrl = proxy.Url();
        const ScopedEnvironment through("https_proxy", proxyUrl.c_str());
        const int outcome = RightAndWrongHost(nginx);
        return proxy.Requests(2).size() == 2 ? outcome : 98; // 98: the tunnels were not asked for
    });
    REQUIRE_CAPABILITY(result.exitCode != kNoNamespace, "network namespaces cannot be made here (needs root, unshare and ip)");
    ExpectRightAcceptedWrongRefused(result);
}
