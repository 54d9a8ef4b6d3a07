/*
 * Parses proxy URLs into host, port and credentials, and formats the address without the
 * credentials. ProxyUrlScheme works on the raw text instead of a parsed URI, so it can also name
 * the scheme of a URL that ParseProxyUrl turned down.
 */
#include "updatemanager/src/net/ProxyServer.h"

#include <Poco/Exception.h>
#include <Poco/URI.h>
#include <boost/algorithm/string/case_conv.hpp>

#include <algorithm>
#include <cctype>

namespace Corvane::UpdateManager {

std::string ProxyServer::Address() const
{
    const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return shown + ":" + std::to_string(port);
}

bool ProxyServer::operator==(const ProxyServer& inOther) const
{
    // Credentials count, so the same address with another password is a different proxy.
    return host == inOther.host && port == inOther.port && user == inOther.user && password == inOther.password;
}

std::string ProxyUrlScheme(const std::string& inUrl)
{
    const std::size_t end = inUrl.find("://");
    if (end == std::string::npos) {
        return "http";
    }
    const std::string scheme = inUrl.substr(0, end);
    const auto isSchemeChar = [](unsigned char inChar) {
        return std::isalnum(inChar) != 0 || inChar == '+' || inChar == '-' || inChar == '.';
    };
    if (scheme.empty() || std::isalpha(static_cast<unsigned char>(scheme[0])) == 0 ||
        !std::all_of(scheme.begin(), scheme.end(), isSchemeChar)) {
        return {};
    }
    return boost::algorithm::to_lower_copy(scheme);
}

std::optional<ProxyServer> ParseProxyUrl(const std::string& inUrl, std::uint16_t inDefaultPort)
{
    // Without the prefix, "proxy:8080" would be read as a URI whose scheme is "proxy".
    const std::string url = inUrl.find("://") == std::string::npos ? "http://" + inUrl : inUrl;
    ::Poco::URI uri;
    try {
        uri = ::Poco::URI(url);
    } catch (const ::Poco::Exception&) {
        return std::nullopt;
    }
    if (boost::algorithm::to_lower_copy(uri.getScheme()) != "http" || uri.getHost().empty()) {
        return std::nullopt;
    }
    ProxyServer proxy;
    proxy.host = uri.getHost();
    // getSpecifiedPort gives 0 for a URL without a port, where getPort would give http's 80 and
    // hide the omission.
    proxy.port = uri.getSpecifiedPort() != 0 ? uri.getSpecifiedPort() : inDefaultPort;
    const std::string& userInfo = uri.getUserInfo();
    // Split before decoding, so an escaped colon stays in the user name: "a%3Ab:c" gives user
    // "a:b" and password "c".
    const std::size_t colon = userInfo.find(':');
    ::Poco::URI::decode(userInfo.substr(0, colon), proxy.user);
    if (colon != std::string::npos) {
        ::Poco::URI::decode(userInfo.substr(colon + 1), proxy.password);
    }
    return proxy;
}

} // namespace Corvane::UpdateManager
