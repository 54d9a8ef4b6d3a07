#pragma once

#include "updatemanager/src/download/ProxyServer.h"

#include <functional>
#include <optional>
#include <string>

namespace Corvane::UpdateManager {

// Where one request goes: through a proxy, or direct. When a variable names a
// proxy that cannot be used, the request goes direct and unusableVariable
// names it.
struct ProxyChoice {
    std::optional<ProxyServer> proxy;
    std::string unusableVariable;
};

// Chooses the proxy of a request from environment variables, by curl's rules:
// no_proxy (else NO_PROXY) sends matching hosts direct; then the scheme's
// variable, lower case first (https_proxy, HTTPS_PROXY; http_proxy only, as
// HTTP_PROXY is ignored), then all_proxy, ALL_PROXY. An empty variable counts
// as unset. Names are looked up with their exact case. Holds no state of its
// own beyond the lookup; safe from any thread when the lookup is.
class ProxySelector
{
public:
    // The value of the variable spelt exactly so; nothing when it is unset.
    using Lookup = std::function<std::optional<std::string>(const std::string& inName)>;

    explicit ProxySelector(Lookup inLookup);

    // The variables of this process.
    static ProxySelector FromEnvironment();

    // inScheme is "http" or "https" (lower case); inHost as the URL gives it.
    ProxyChoice Choose(const std::string& inScheme, const std::string& inHost) const;

private:
    std::optional<std::string> Value(const std::string& inName) const;

    Lookup mLookup;
};

} // namespace Corvane::UpdateManager
