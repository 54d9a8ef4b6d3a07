#include "updatemanager/src/net/ProxySelector.h"

#include "platform/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace Corvane::UpdateManager;

namespace {

using Variables = std::map<std::string, std::string>;

ProxySelector SelectorOf(const Variables& inVariables)
{
    return ProxySelector([inVariables](const std::string& inName) -> std::optional<std::string> {
        const auto found = inVariables.find(inName);
        return found == inVariables.end() ? std::nullopt : std::optional<std::string>(found->second);
    });
}

// The address the choice goes through, "direct", or the refusal's error line.
std::string SelectorOutcome(const ProxyChoice& inChoice)
{
    if (inChoice.Refused()) {
        return RefusalText(inChoice);
    }
    return inChoice.proxy ? inChoice.proxy->Address() : "direct";
}

struct SelectorCase {
    const char* what;
    Variables variables;
    const char* scheme;
    const char* host;
    const char* outcome;
};

} // namespace

TEST(ProxySelector, FollowsCurlsEnvironmentRules)
{
    const std::vector<SelectorCase> cases = {
        {"nothing set", {}, "https", "h.example", "direct"},
        {"https_proxy for https", {{"https_proxy", "http://p:3128"}}, "https", "h.example", "p:3128"},
        {"https_proxy not for http", {{"https_proxy", "http://p:3128"}}, "http", "h.example", "direct"},
        {"lower case wins", {{"https_proxy", "low:1"}, {"HTTPS_PROXY", "up:2"}}, "https", "h", "low:1"},
        {"upper case when no lower", {{"HTTPS_PROXY", "up:2"}}, "https", "h", "up:2"},
        {"empty lower counts as unset", {{"https_proxy", ""}, {"HTTPS_PROXY", "up:2"}}, "https", "h", "up:2"},
        {"http_proxy for http", {{"http_proxy", "p:8080"}}, "http", "h", "p:8080"},
        {"HTTP_PROXY ignored", {{"HTTP_PROXY", "p:8080"}}, "http", "h", "direct"},
        {"HTTP_PROXY ignored, all_proxy next", {{"HTTP_PROXY", "p:1"}, {"all_proxy", "a:2"}}, "http", "h", "a:2"},
        {"scheme variable before all_proxy", {{"http_proxy", "p:1"}, {"all_proxy", "a:2"}}, "http", "h", "p:1"},
        {"all_proxy before ALL_PROXY", {{"all_proxy", "a:2"}, {"ALL_PROXY", "b:3"}}, "https", "h", "a:2"},
        {"ALL_PROXY alone", {{"ALL_PROXY", "b:3"}}, "https", "h", "b:3"},
        {"no port means 1080", {{"https_proxy", "http://p"}}, "https", "h", "p:1080"},
        {"IPv6 proxy", {{"https_proxy", "http://[::1]:3128"}}, "https", "h", "[::1]:3128"},
        {"scheme in capitals", {{"https_proxy", "HTTP://p:3"}}, "https", "h", "p:3"},
        {"scheme named in capitals", {{"all_proxy", "SOCKS5://p"}}, "https", "h", "Unsupported proxy scheme for all_proxy: socks5"},
        {"refusal is not passed over", {{"https_proxy", "https://p:1"}, {"all_proxy", "a:2"}}, "https", "h",
         "Unsupported proxy scheme for https_proxy: https"},
        {"refusal in lower case wins", {{"all_proxy", "socks4://p"}, {"ALL_PROXY", "b:3"}}, "http", "h",
         "Unsupported proxy scheme for all_proxy: socks4"},
        {"HTTP_PROXY ignored, even unusable", {{"HTTP_PROXY", "socks5://p:1"}}, "http", "h", "direct"},
        {"no_proxy before the refusal", {{"https_proxy", "socks5://p"}, {"no_proxy", "h"}}, "https", "h", "direct"},
        {"bad port", {{"https_proxy", "http://p:99999"}}, "https", "h", "Unusable proxy URL in https_proxy"},
        {"no host", {{"http_proxy", "http://:8080"}}, "http", "h", "Unusable proxy URL in http_proxy"},
        {"no scheme before ://, credentials kept out", {{"https_proxy", "u:pw@p/x://y"}}, "https", "h",
         "Unusable proxy URL in https_proxy"},
        {"no_proxy star", {{"https_proxy", "p:1"}, {"no_proxy", "*"}}, "https", "any.host", "direct"},
        {"NO_PROXY when no lower", {{"https_proxy", "p:1"}, {"NO_PROXY", "h.example"}}, "https", "h.example", "direct"},
        {"no_proxy wins over NO_PROXY", {{"https_proxy", "p:1"}, {"no_proxy", "x"}, {"NO_PROXY", "h"}}, "https", "h", "p:1"},
        {"no_proxy host itself", {{"https_proxy", "p:1"}, {"no_proxy", "a, example.com"}}, "https", "example.com", "direct"},
        {"no_proxy subdomain", {{"https_proxy", "p:1"}, {"no_proxy", "example.com"}}, "https", "dl.example.com", "direct"},
        {"no_proxy leading dot", {{"https_proxy", "p:1"}, {"no_proxy", ".example.com"}}, "https", "example.com", "direct"},
        {"no_proxy not a bare suffix", {{"https_proxy", "p:1"}, {"no_proxy", "example.com"}}, "https", "badexample.com", "p:1"},
        {"no_proxy ignores case", {{"https_proxy", "p:1"}, {"no_proxy", "Example.COM"}}, "https", "dl.example.com", "direct"},
        {"no_proxy host trailing dot", {{"https_proxy", "p:1"}, {"no_proxy", "example.com"}}, "https", "example.com.", "direct"},
        {"no_proxy star in a list is a name", {{"https_proxy", "p:1"}, {"no_proxy", "a,*"}}, "https", "h", "p:1"},
        {"no_proxy IPv4", {{"http_proxy", "p:1"}, {"no_proxy", "10.0.0.1 127.0.0.1"}}, "http", "127.0.0.1", "direct"},
        {"no_proxy IPv4 other", {{"http_proxy", "p:1"}, {"no_proxy", "127.0.0.2"}}, "http", "127.0.0.1", "p:1"},
        {"no_proxy IPv4 CIDR", {{"http_proxy", "p:1"}, {"no_proxy", "127.0.0.0/8"}}, "http", "127.9.9.9", "direct"},
        {"no_proxy IPv4 CIDR outside", {{"http_proxy", "p:1"}, {"no_proxy", "10.0.0.0/8"}}, "http", "11.0.0.1", "p:1"},
        {"no_proxy IP is not a suffix", {{"http_proxy", "p:1"}, {"no_proxy", "0.0.1"}}, "http", "127.0.0.1", "p:1"},
        {"no_proxy IPv6", {{"http_proxy", "p:1"}, {"no_proxy", "::1"}}, "http", "[::1]", "direct"},
        {"no_proxy IPv6 CIDR", {{"http_proxy", "p:1"}, {"no_proxy", "fd00::/8"}}, "http", "fd12::5", "direct"},
        {"no_proxy empty", {{"http_proxy", "p:1"}, {"no_proxy", ""}}, "http", "h", "p:1"},
    };
    for (const SelectorCase& c : cases) {
        EXPECT_EQ(SelectorOutcome(SelectorOf(c.variables).Choose(c.scheme, c.host)), c.outcome) << c.what;
    }
}

// Going direct instead would go around the proxy the setting asks for.
TEST(ProxySelector, ProxyOfAnotherSchemeRefusesTheRequestFromEveryVariable)
{
    struct Variable {
        const char* name;
        const char* requestScheme;
    };
    const std::vector<Variable> variables = {{"http_proxy", "http"},  {"https_proxy", "https"}, {"HTTPS_PROXY", "https"},
                                             {"all_proxy", "http"},   {"all_proxy", "https"},   {"ALL_PROXY", "http"},
                                             {"ALL_PROXY", "https"}};
    for (const std::string scheme : {"socks5", "socks4", "socks5h", "https", "ftp"}) {
        for (const Variable& v : variables) {
            const ProxyChoice choice = SelectorOf({{v.name, scheme + "://u:pw@p:1080"}}).Choose(v.requestScheme, "h");
            EXPECT_FALSE(choice.proxy) << v.name << " " << scheme;
            EXPECT_EQ(SelectorOutcome(choice), "Unsupported proxy scheme for " + std::string(v.name) + ": " + scheme);
        }
    }
}

TEST(ProxySelector, CredentialsComeDecodedFromTheProxyUrl)
{
    const ProxyChoice choice = SelectorOf({{"https_proxy", "http://us%40er:p%3Ass:w@p:3128"}}).Choose("https", "h");
    ASSERT_TRUE(choice.proxy);
    EXPECT_EQ(choice.proxy->user, "us@er");
    EXPECT_EQ(choice.proxy->password, "p:ss:w");
    EXPECT_EQ(choice.proxy->Address(), "p:3128");

    const ProxyChoice bare = SelectorOf({{"https_proxy", "p:3128"}}).Choose("https", "h");
    ASSERT_TRUE(bare.proxy);
    EXPECT_EQ(bare.proxy->user, "");
    EXPECT_EQ(bare.proxy->password, "");
}

#ifndef _WIN32
// Windows keeps one variable for every spelling of a name.
TEST(ProxySelector, ProcessEnvironmentIsReadWithExactCase)
{
    ::unsetenv("http_proxy");
    ::setenv("HTTP_PROXY", "http://ignored:1", 1);
    std::string value;
    EXPECT_FALSE(Corvane::Platform::GetEnvironmentValueExactCase("http_proxy", value));
    EXPECT_EQ(SelectorOutcome(ProxySelector::ForThisProcess().Choose("http", "h")), "direct");
    ::setenv("http_proxy", "http://used:2", 1);
    EXPECT_EQ(SelectorOutcome(ProxySelector::ForThisProcess().Choose("http", "h")), "used:2");
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
}
#endif
