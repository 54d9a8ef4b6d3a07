// Whole runs of updater.exe under Wine with what Windows keeps for the user
// instead of environment variables: the test authority in the user's "ROOT"
// store (put there through the certificate API), and a proxy in the user's
// Internet settings, fixed or named by a proxy script nginx serves. Each case
// leaves the prefix as it found it, so the other Wine cases stay direct and
// untrusting. A fixed proxy of another scheme is refused.
#include "tests/integration/updater/WineUpdaterFixture.h"

#include "tests/support/NginxServer.h"
#include "tests/support/TinyproxyServer.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;
using TestSupport::TinyproxyServer;
using namespace UpdaterTests;

namespace {

constexpr int kToolTimeoutMs = 60000;

const char* const kInternetSettings = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// The binary form WinHTTP reads the settings from (Connections, "DefaultConnectionSettings"):
// a header (version 0x46, a change counter, flags), then the proxy, the bypass
// list and the script address, each as a length and its bytes.
std::string ConnectionSettingsHex(std::uint32_t inFlags, const std::vector<std::string>& inTexts)
{
    std::string bytes;
    const auto add = [&](std::uint32_t inValue) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes += static_cast<char>((inValue >> shift) & 0xff);
        }
    };
    add(0x46);
    add(0);
    add(inFlags);
    for (const std::string& text : inTexts) {
        add(static_cast<std::uint32_t>(text.size()));
        bytes += text;
    }
    std::ostringstream hex;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        hex << (i == 0 ? "" : ",") << std::hex << std::setw(2) << std::setfill('0')
            << static_cast<int>(static_cast<unsigned char>(bytes[i]));
    }
    return hex.str();
}

constexpr std::uint32_t kDirect = 1;
constexpr std::uint32_t kFixedProxy = 2;
constexpr std::uint32_t kProxyScript = 4;

std::size_t CountContaining(const std::vector<std::string>& inLines, const std::string& inText)
{
    return static_cast<std::size_t>(std::count_if(inLines.begin(), inLines.end(), [&](const std::string& inLine) {
        return inLine.find(inText) != std::string::npos;
    }));
}

OutcomeCase UpdatedCase(const char* inName, Answer inAnswer)
{
    return {inName, inAnswer, "0", Ending::Updated, {InstallerRun::Silent}, Relaunch::Plain, {}, {""}};
}

} // namespace

class WineSystemSettingsTest : public WineUpdaterFixture
{
protected:
    static void SetUpTestSuite()
    {
        WineUpdaterFixture::SetUpTestSuite();
        sProxy = std::make_unique<TinyproxyServer>();
    }
    static void TearDownTestSuite()
    {
        sProxy.reset();
        WineUpdaterFixture::TearDownTestSuite();
    }

    void SetUp() override
    {
        WineUpdaterFixture::SetUp();
        if (!HasFailure() && !IsSkipped()) {
            ASSERT_TRUE(fs::exists(RootStoreTool())) << "build test_root_store";
        }
    }

    void TearDown() override
    {
        if (mSettingsWritten) {
            EXPECT_TRUE(ImportRegistry({"[" + std::string(kInternetSettings) + "]", "\"ProxyEnable\"=-",
                                        "\"ProxyServer\"=-", "\"ProxyOverride\"=-", "\"AutoConfigURL\"=-",
                                        "[" + std::string(kInternetSettings) + "\\Connections]",
                                        "\"DefaultConnectionSettings\"=-"}))
                << "the Internet settings were not cleared";
        }
        if (mAuthorityAdded) {
            EXPECT_EQ(RunRootStoreTool("remove"), 0) << "the test authority is still in the ROOT store";
        }
        WineUpdaterFixture::TearDown();
    }

    static fs::path RootStoreTool() { return WindowsBuild() / "bin/test_root_store.exe"; }

    // Tools run in a session without a display: it is ended before the updater starts.
    int RunRootStoreTool(const std::string& inAction)
    {
        return RunWineTool(
            {RootStoreTool().string(), inAction, WindowsPath(TestSupport::TestCertificates() / "ca.pem")},
            kToolTimeoutMs);
    }

    // Imports the lines (after the header) as a registry file of the prefix.
    bool ImportRegistry(const std::vector<std::string>& inLines)
    {
        std::string text = "REGEDIT4\r\n\r\n";
        for (const std::string& line : inLines) {
            text += line + "\r\n";
        }
        const fs::path file = mHome.Path() / "settings.reg";
        TestSupport::WriteFile(file, text);
        return RunWineTool({"reg", "import", WindowsPath(file)}, kToolTimeoutMs) == 0;
    }

    // The user's Internet settings as the Control Panel leaves them: the named
    // values and their binary form, with inFlags saying which apply.
    void WriteInternetSettings(std::uint32_t inFlags, const std::string& inProxy, const std::string& inBypass,
                               const std::string& inScript)
    {
        mSettingsWritten = true;
        const bool fixed = (inFlags & kFixedProxy) != 0;
        std::vector<std::string> lines{"[" + std::string(kInternetSettings) + "]",
                                       std::string("\"ProxyEnable\"=dword:0000000") + (fixed ? "1" : "0"),
                                       "\"ProxyServer\"=\"" + inProxy + "\"", "\"ProxyOverride\"=\"" + inBypass + "\""};
        if (!inScript.empty()) {
            lines.push_back("\"AutoConfigURL\"=\"" + inScript + "\"");
        }
        lines.push_back("[" + std::string(kInternetSettings) + "\\Connections]");
        lines.push_back("\"DefaultConnectionSettings\"=hex:" +
                        ConnectionSettingsHex(inFlags, {inProxy, inBypass, inScript}));
        ASSERT_TRUE(ImportRegistry(lines)) << "the Internet settings could not be written";
    }

    // Every request for the case's answer and installer went through the proxy as a whole URL.
    static void ExpectProxied(const std::string& inCase)
    {
        const std::vector<std::string> requests = sProxy->Requests(2);
        const std::string sku = "e2e-" + inCase;
        EXPECT_GE(CountContaining(requests, "/api/resources/soft/" + sku + "/windows/latest"), 1u);
        EXPECT_EQ(CountContaining(requests, "/files/" + sku + "/2.0.0/"), 1u);
        for (const auto& request : sNginx->Requests()) {
            if (request.get<std::string>("uri").find(sku) != std::string::npos) {
                EXPECT_EQ(request.get<std::string>("remote_addr"), TinyproxyServer::kOutgoingAddress)
                    << request.get<std::string>("uri") << " came direct";
            }
        }
    }

    bool mSettingsWritten = false;
    bool mAuthorityAdded = false;
    static inline std::unique_ptr<TinyproxyServer> sProxy;
};

TEST_F(WineSystemSettingsTest, HttpsTrustsTheAuthorityInTheUsersRootStore)
{
    mAuthorityAdded = true;
    ASSERT_EQ(RunRootStoreTool("add"), 0);
    // Served as the untrusted case is, with nothing in SSL_CERT_FILE.
    RunOutcomeCase(UpdatedCase("TrustedByRootStore", Answer::OverHttpsUntrusted));
}

TEST_F(WineSystemSettingsTest, HttpsRefusesAnAuthorityTheRootStoreLacks)
{
    ASSERT_EQ(RunRootStoreTool("remove"), 0);
    const auto& cases = OutcomeCases();
    const auto untrusted = std::find_if(cases.begin(), cases.end(), [](const OutcomeCase& inCase) {
        return std::string(inCase.name) == "UntrustedHttps";
    });
    ASSERT_NE(untrusted, cases.end());
    OutcomeCase refused = *untrusted;
    refused.name = "NotInRootStore";
    RunOutcomeCase(refused);
}

TEST_F(WineSystemSettingsTest, FixedProxyOfTheInternetSettingsCarriesTheUpdate)
{
    const std::string proxy = "127.0.0.1:" + std::to_string(sProxy->Port());
    WriteInternetSettings(kDirect | kFixedProxy, proxy, "*.example.invalid;<local>", "");
    RunOutcomeCase(UpdatedCase("ThroughFixedProxy", Answer::Published));
    ExpectProxied("ThroughFixedProxy");
}

TEST_F(WineSystemSettingsTest, ProxyScriptOfTheInternetSettingsCarriesTheUpdate)
{
    const std::string proxy = "127.0.0.1:" + std::to_string(sProxy->Port());
    TestSupport::WriteFile(sServed->Path() / "proxy.pac",
                           "function FindProxyForURL(url, host) {\n    return \"PROXY " + proxy + "; DIRECT\";\n}\n");
    WriteInternetSettings(kDirect | kProxyScript, "", "", sNginx->HttpUrl("/proxy.pac"));
    RunOutcomeCase(UpdatedCase("ThroughProxyScript", Answer::Published));
    ExpectProxied("ThroughProxyScript");
}

// A fixed proxy of a scheme the updater cannot use is refused, as a server
// that cannot be reached: nothing goes around it, direct to the server.
TEST_F(WineSystemSettingsTest, FixedProxyOfAnotherSchemeIsRefused)
{
    WriteInternetSettings(kDirect | kFixedProxy, "socks5://127.0.0.1:" + std::to_string(sProxy->Port()), "", "");
    const std::string sku = "e2e-RefusedSocksProxy";
    const std::string server = Publish(sku, MakeInstaller(sku + "-setup.exe"));
    auto updater = StartUpdater(sku, server);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 1) << Log();
    EXPECT_NE(Log().find("Unsupported proxy scheme for the user's Internet settings: socks5"), std::string::npos)
        << Log();
    for (const auto& request : sNginx->Requests()) {
        EXPECT_EQ(request.get<std::string>("uri").find(sku), std::string::npos) << "came direct";
    }
}
