// TLS cases that need a process or a network namespace of their own (Linux).
#include "tests/integration/network/TlsFixture.h"

#include "tests/support/Capability.h"
#include "tests/support/ChildProcess.h"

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
        return TestSupport::RunProgram({TLS_PROBE_PATH, Url(inPort)});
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

// Loopback hosts skip the host-name check, so the wrong-host case needs a
// host of our own: a network namespace with a test address on a dummy link.
TEST_F(TlsTest, CertificateForAnotherHostIsRefused)
{
    const TestSupport::ChildResult result = TestSupport::RunInChild([] {
        if (unshare(CLONE_NEWNET) != 0) {
            return 77;
        }
        // Not a loopback address, although it sits on the namespace's own lo.
        if (std::system("ip link set lo up && ip addr add 198.18.0.1/32 dev lo") != 0) {
            return 77;
        }
        NginxServer::Options options;
        options.address = "198.18.0.1";
        options.certificates = TestSupport::TestCertificates();
        NginxServer nginx(sSite->Root(), options);
        const int right = FetchResult(Url(nginx.HttpsPort(), "198.18.0.1"));
        const int wrong = FetchResult(Url(nginx.OtherHostPort(), "198.18.0.1"));
        return right * 10 + wrong;
    });
    REQUIRE_CAPABILITY(result.exitCode != 77, "network namespaces cannot be made here (needs root, unshare and ip)");
    EXPECT_EQ(result.exitCode / 10, HttpClient::kResultComplete) << "the certificate naming the host is accepted";
    EXPECT_EQ(result.exitCode % 10, HttpClient::kResultNoResponse) << "the one naming another host is refused";
}
