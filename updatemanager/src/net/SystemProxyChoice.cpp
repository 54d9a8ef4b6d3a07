/*
 * Applies the system's proxy settings to a request: the automatic lookup first, then the bypass
 * list, then the fixed proxy. An answer from the automatic lookup is final, even when it means
 * direct or refused, and the bypass list is not consulted for it.
 */
#include "updatemanager/src/net/SystemProxyChoice.h"

#include "updatemanager/src/net/BypassList.h"
#include "updatemanager/src/net/SystemProxyList.h"

namespace Corvane::UpdateManager {

const char* const kSystemProxySetting = "the user's Internet settings";

namespace {

ProxyChoice FixedProxy(const Platform::SystemProxySettings& inSettings, const std::string& inScheme,
                       const std::string& inHost)
{
    // Tested before the proxy entry is parsed, so a bypassed host goes direct even when that entry
    // is unusable.
    if (BypassListMatches(inSettings.bypass, inHost)) {
        return {};
    }
    if (const std::optional<std::string> entry = ProxyEntryForScheme(inSettings.proxy, inScheme)) {
        // The port is passed explicitly, as the default argument is curl's.
        return ChoiceOfProxyUrl(kSystemProxySetting, *entry, kSystemProxyPort);
    }
    return {};
}

} // namespace

ProxyChoice ChooseSystemProxy(const SystemProxySource& inSource, const std::string& inScheme,
                              const std::string& inHost, const std::string& inUrl)
{
    const std::optional<Platform::SystemProxySettings> settings = inSource.Settings();
    if (!settings) {
        return {};
    }
    if (settings->autoDetect || !settings->autoConfigUrl.empty()) {
        if (const std::optional<std::string> answer =
                inSource.AutoProxyForUrl(inUrl, settings->autoDetect, settings->autoConfigUrl)) {
            return FirstAutoProxy(*answer);
        }
    }
    return FixedProxy(*settings, inScheme, inHost);
}

} // namespace Corvane::UpdateManager
