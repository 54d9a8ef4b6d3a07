#pragma once

#include "updatemanager/src/net/ProxyChoice.h"
#include "updatemanager/src/net/SystemProxySource.h"

#include <functional>
#include <optional>
#include <string>

namespace Corvane::UpdateManager {

// Chooses the proxy of a request from environment variables, by curl's rules:
// no_proxy (else NO_PROXY) sends matching hosts direct; then the scheme's
// variable, lower case first (https_proxy, HTTPS_PROXY; http_proxy only, as
// HTTP_PROXY is ignored), then all_proxy, ALL_PROXY. An empty variable counts
// as unset. Names are looked up with their exact case. A variable whose
// proxy cannot be used (another scheme, a bad URL) refuses the request. When none of these
// variables is set, the system's settings choose (SystemProxyChoice), if a
// source of them is given. Holds no state of its own beyond the lookup and
// the source; safe from any thread when they are.
class ProxySelector
{
public:
    // The value of the variable spelt exactly so; nothing when it is unset.
    using Lookup = std::function<std::optional<std::string>(const std::string& inName)>;

    // inSystem, when given, outlives the selector.
    explicit ProxySelector(Lookup inLookup, const SystemProxySource* inSystem = nullptr);

    // The variables of this process, then the current user's system settings.
    static ProxySelector ForThisProcess();

    // inScheme is "http" or "https" (lower case); inHost as the URL gives it;
    // inUrl the whole URL without user information (for a proxy script;
    // "scheme://host/" when empty).
    ProxyChoice Choose(const std::string& inScheme, const std::string& inHost, const std::string& inUrl = {}) const;

private:
    std::optional<std::string> Value(const std::string& inName) const;
    bool AnyVariableSet() const;
    ProxyChoice ChooseFromEnvironment(const std::string& inScheme, const std::string& inHost) const;

    Lookup mLookup;
    const SystemProxySource* mSystem;
};

} // namespace Corvane::UpdateManager
