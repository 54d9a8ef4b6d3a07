#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Corvane::UpdateManager {

// An HTTP proxy and the credentials its URL carries. A plain value.
struct ProxyServer {
    std::string host;
    std::uint16_t port = 0;
    std::string user;
    std::string password;

    // "host:port" ("[host]:port" for an IPv6 address): what logs may show.
    std::string Address() const;

    bool operator==(const ProxyServer& inOther) const;
};

// As curl: a proxy URL without a port means this one.
constexpr std::uint16_t kCurlProxyPort = 1080;

// The proxy a proxy URL names: "[http://][user[:password]@]host[:port]",
// port inDefaultPort when none is given, user and password percent-decoded.
// Nothing for an empty host, a bad port or a scheme other than http.
std::optional<ProxyServer> ParseProxyUrl(const std::string& inUrl, std::uint16_t inDefaultPort = kCurlProxyPort);

// The scheme of a proxy URL in lower case: "http" when it names none, empty
// when the text before "://" is no scheme (it may then hold credentials).
std::string ProxyUrlScheme(const std::string& inUrl);

} // namespace Corvane::UpdateManager
