#include "updatemanager/src/net/BypassList.h"
#include "updatemanager/src/net/ProxySelector.h"
#include "updatemanager/src/net/SystemProxyChoice.h"
#include "updatemanager/src/net/SystemProxyList.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace Corvane::UpdateManager;
using Corvane::Platform::SystemProxySettings;

namespace {

// Settings as given; the automatic lookup answers from a table by URL, or
// fails for a URL it does not hold. Records what it was asked.
class FakeSystemProxySource : public SystemProxySource
{
public:
    FakeSystemProxySource(std::optional<SystemProxySettings> inSettings, std::map<std::string, std::string> inAnswers)
        : mSettings(std::move(inSettings))
        , mAnswers(std::move(inAnswers))
    {
    }

    std::optional<SystemProxySettings> Settings() const override { return mSettings; }

    std::optional<std::string> AutoProxyForUrl(const std::string& inUrl, bool inAutoDetect,
                                               const std::string& inAutoConfigUrl) const override
    {
        mAsked.push_back(inUrl + (inAutoDetect ? " detect" : "") + (inAutoConfigUrl.empty() ? "" : " " + inAutoConfigUrl));
        const auto found = mAnswers.find(inUrl);
        return found == mAnswers.end() ? std::nullopt : std::optional<std::string>(found->second);
    }

    mutable std::vector<std::string> mAsked;

private:
    std::optional<SystemProxySettings> mSettings;
    std::map<std::string, std::string> mAnswers;
};

std::string ChoiceOutcome(const ProxyChoice& inChoice)
{
    if (inChoice.Refused()) {
        return RefusalText(inChoice);
    }
    return inChoice.proxy ? inChoice.proxy->Address() : "direct";
}

SystemProxySettings Fixed(const std::string& inProxy, const std::string& inBypass = "")
{
    SystemProxySettings settings;
    settings.proxy = inProxy;
    settings.bypass = inBypass;
    return settings;
}

SystemProxySettings Automatic(bool inDetect, const std::string& inScript, const std::string& inProxy = "")
{
    SystemProxySettings settings = Fixed(inProxy);
    settings.autoDetect = inDetect;
    settings.autoConfigUrl = inScript;
    return settings;
}

const std::string kUrl = "https://dl.example.com/a/b.zip?x=1";

struct ChoiceCase {
    const char* what;
    std::optional<SystemProxySettings> settings;
    std::map<std::string, std::string> answers;
    const char* scheme;
    const char* host;
    const char* outcome;
};

} // namespace

TEST(SystemProxyChoice, FollowsTheUsersInternetSettings)
{
    const std::map<std::string, std::string> none;
    const std::vector<ChoiceCase> cases = {
        {"no settings", std::nullopt, none, "https", "h", "direct"},
        {"nothing set", SystemProxySettings{}, none, "https", "h", "direct"},
        {"one proxy for all", Fixed("p:8080"), none, "https", "h", "p:8080"},
        {"no port means 80", Fixed("p"), none, "http", "h", "p:80"},
        {"with a scheme prefix", Fixed("http://p:3"), none, "http", "h", "p:3"},
        {"per scheme, https", Fixed("http=a:1;https=b:2"), none, "https", "h", "b:2"},
        {"per scheme, http", Fixed("http=a:1;https=b:2"), none, "http", "h", "a:1"},
        {"scheme names ignore case", Fixed("HTTPS=b:2"), none, "https", "h", "b:2"},
        {"blank separated", Fixed("http=a:1 https=b:2"), none, "https", "h", "b:2"},
        {"scheme entry before the plain one", Fixed("c:3;https=b:2"), none, "https", "h", "b:2"},
        {"plain entry when no scheme entry", Fixed("ftp=f:1;c:3"), none, "https", "h", "c:3"},
        {"no entry for the scheme", Fixed("http=a:1;socks=s:1080"), none, "https", "h", "direct"},
        {"unusable entry", Fixed("https=b:99999"), none, "https", "h", "Unusable proxy URL in the user's Internet settings"},
        {"socks URL for all", Fixed("socks5://s:1080"), none, "https", "h",
         "Unsupported proxy scheme for the user's Internet settings: socks5"},
        {"https URL for its scheme", Fixed("http=a:1;https=https://b:2"), none, "https", "h",
         "Unsupported proxy scheme for the user's Internet settings: https"},
        {"bypass before the refusal", Fixed("socks5://s:1", "h"), none, "https", "h", "direct"},
        {"bypass by name", Fixed("p:1", "x.org;dl.example.com"), none, "https", "dl.example.com", "direct"},
        {"bypass is no suffix match", Fixed("p:1", "example.com"), none, "https", "dl.example.com", "p:1"},
        {"bypass wildcard", Fixed("p:1", "*.example.com"), none, "https", "dl.EXAMPLE.com", "direct"},
        {"bypass wildcard needs its dot", Fixed("p:1", "*.example.com"), none, "https", "example.com", "p:1"},
        {"bypass wildcard inside", Fixed("p:1", "10.*.1"), none, "http", "10.2.3.1", "direct"},
        {"bypass blank separated", Fixed("p:1", "a.org  h.org"), none, "http", "h.org", "direct"},
        {"<local> takes dotless names", Fixed("p:1", "<local>"), none, "http", "intranet", "direct"},
        {"<local> not dotted names", Fixed("p:1", "<LOCAL>"), none, "http", "h.example", "p:1"},
        {"<local> not IPv6 addresses", Fixed("p:1", "<local>"), none, "http", "::1", "p:1"},
        {"script: first proxy", Automatic(false, "http://w/p.pac"), {{kUrl, "PROXY a:1; DIRECT"}}, "https", "dl.example.com", "a:1"},
        {"script: direct", Automatic(false, "http://w/p.pac"), {{kUrl, "DIRECT"}}, "https", "dl.example.com", "direct"},
        {"script: empty answer", Automatic(false, "http://w/p.pac"), {{kUrl, ""}}, "https", "dl.example.com", "direct"},
        {"script: system's bare list", Automatic(false, "http://w/p.pac"), {{kUrl, "a:1;b:2"}}, "https", "dl.example.com", "a:1"},
        {"script: socks skipped", Automatic(false, "http://w/p.pac"), {{kUrl, "SOCKS s:1; PROXY a:1"}}, "https", "dl.example.com", "a:1"},
        {"script: only socks", Automatic(false, "http://w/p.pac"), {{kUrl, "SOCKS5 s:1"}}, "https", "dl.example.com",
         "Unsupported proxy scheme for the automatic proxy configuration: socks5"},
        {"script: only https", Automatic(false, "http://w/p.pac"), {{kUrl, "HTTPS s:443; SOCKS s:1"}}, "https",
         "dl.example.com", "Unsupported proxy scheme for the automatic proxy configuration: https"},
        {"script: socks, then direct", Automatic(false, "http://w/p.pac"), {{kUrl, "SOCKS s:1; DIRECT"}}, "https",
         "dl.example.com", "direct"},
        {"script: malformed only", Automatic(false, "http://w/p.pac"), {{kUrl, "PROXY a b"}}, "https", "dl.example.com",
         "Unusable proxy URL in the automatic proxy configuration"},
        {"script: keyword case", Automatic(false, "http://w/p.pac"), {{kUrl, "proxy a"}}, "https", "dl.example.com", "a:80"},
        {"script wins over fixed", Automatic(false, "http://w/p.pac", "f:9"), {{kUrl, "DIRECT"}}, "https", "dl.example.com", "direct"},
        {"failed script, fixed", Automatic(false, "http://w/p.pac", "f:9"), none, "https", "dl.example.com", "f:9"},
        {"failed script, no fixed", Automatic(false, "http://w/p.pac"), none, "https", "dl.example.com", "direct"},
        {"detection", Automatic(true, ""), {{kUrl, "PROXY d:7"}}, "https", "dl.example.com", "d:7"},
        {"failed detection, fixed", Automatic(true, "", "f:9"), none, "https", "dl.example.com", "f:9"},
    };
    for (const ChoiceCase& c : cases) {
        const FakeSystemProxySource source(c.settings, c.answers);
        EXPECT_EQ(ChoiceOutcome(ChooseSystemProxy(source, c.scheme, c.host, kUrl)), c.outcome) << c.what;
    }
}

TEST(SystemProxyChoice, AutomaticLookupIsAskedForTheWholeUrlWithBothMechanisms)
{
    const FakeSystemProxySource both(Automatic(true, "http://w/p.pac"), {});
    ChooseSystemProxy(both, "https", "dl.example.com", kUrl);
    EXPECT_EQ(both.mAsked, std::vector<std::string>{kUrl + " detect http://w/p.pac"});

    const FakeSystemProxySource fixedOnly(Fixed("p:1"), {});
    ChooseSystemProxy(fixedOnly, "https", "dl.example.com", kUrl);
    EXPECT_TRUE(fixedOnly.mAsked.empty()) << "no lookup without detection or a script";
}

TEST(SystemProxyChoice, EnvironmentVariablesWinOverTheSystemSettings)
{
    const FakeSystemProxySource system(Fixed("sys:1"), {});
    const auto selector = [&](std::map<std::string, std::string> inVariables) {
        return ProxySelector(
            [inVariables](const std::string& inName) -> std::optional<std::string> {
                const auto found = inVariables.find(inName);
                return found == inVariables.end() ? std::nullopt : std::optional<std::string>(found->second);
            },
            &system);
    };
    EXPECT_EQ(ChoiceOutcome(selector({}).Choose("https", "h")), "sys:1");
    EXPECT_EQ(ChoiceOutcome(selector({{"https_proxy", ""}}).Choose("https", "h")), "sys:1") << "empty counts as unset";
    EXPECT_EQ(ChoiceOutcome(selector({{"HTTP_PROXY", "e:2"}}).Choose("http", "h")), "sys:1") << "a variable the rules ignore";
    EXPECT_EQ(ChoiceOutcome(selector({{"https_proxy", "e:2"}}).Choose("https", "h")), "e:2");
    EXPECT_EQ(ChoiceOutcome(selector({{"http_proxy", "e:2"}}).Choose("https", "h")), "direct")
        << "a proxy variable for another scheme still means the environment's rules";
    EXPECT_EQ(ChoiceOutcome(selector({{"no_proxy", "other"}}).Choose("https", "h")), "direct");
}

TEST(SystemProxyChoice, BypassAndListEdges)
{
    EXPECT_FALSE(BypassListMatches("", "h"));
    EXPECT_FALSE(BypassListMatches(";;", "h"));
    EXPECT_TRUE(BypassListMatches("*", "any.host"));
    EXPECT_FALSE(BypassListMatches("h?st", "host")) << "only '*' is a wildcard";
    EXPECT_FALSE(ProxyEntryForScheme("", "https"));
    EXPECT_TRUE(FirstAutoProxy("PROXY").Refused());
    EXPECT_FALSE(FirstAutoProxy(" ; ").Refused());
    const std::optional<ProxyServer> withCredentials = ParseSystemProxy("u:pw@p:3");
    ASSERT_TRUE(withCredentials);
    EXPECT_EQ(withCredentials->Address(), "p:3");
}
