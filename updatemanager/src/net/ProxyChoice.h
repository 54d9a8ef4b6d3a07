#pragma once

#include "updatemanager/src/net/ProxyServer.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Corvane::UpdateManager {

// Where one request goes: through a proxy, or direct. When a setting names a
// proxy that cannot be used, unusableVariable names the setting (and
// unusableScheme the scheme, when that is why) and the request is refused:
// it never goes around the proxy. A plain value.
struct ProxyChoice {
    std::optional<ProxyServer> proxy;
    std::string unusableVariable;
    std::string unusableScheme;

    bool Refused() const { return !unusableVariable.empty(); }
};

// The choice the proxy URL of setting inSetting makes: its proxy, or refused.
ProxyChoice ChoiceOfProxyUrl(const std::string& inSetting, const std::string& inUrl,
                             std::uint16_t inDefaultPort = kCurlProxyPort);

// The error line of a refused choice, in curl's words:
// "Unsupported proxy scheme for all_proxy: socks5", else "Unusable proxy URL in all_proxy".
std::string RefusalText(const ProxyChoice& inChoice);

} // namespace Corvane::UpdateManager
