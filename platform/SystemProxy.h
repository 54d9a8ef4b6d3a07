#pragma once

#include <optional>
#include <string>

namespace Corvane::Platform {

// The current user's Internet settings, as a browser-like client reads them.
// Texts are as the system keeps them; empty when unset.
struct SystemProxySettings {
    bool autoDetect = false;
    std::string autoConfigUrl;
    // "host:port", or a list of "scheme=host:port" entries.
    std::string proxy;
    std::string bypass;
};

// Nothing where the system keeps no such settings (POSIX) or they cannot be
// read. Safe from any thread.
std::optional<SystemProxySettings> CurrentUserProxySettings();

// The proxies the system's automatic configuration gives for inUrl: found by
// auto-detection (DHCP, then DNS) when inAutoDetect, else or when that finds
// nothing the script at inAutoConfigUrl when it is not empty. The proxy list
// as the system gives it (empty for direct); nothing when the lookup fails.
// May take seconds (network). Safe from any thread.
std::optional<std::string> AutoProxyForUrl(const std::string& inUrl, bool inAutoDetect,
                                           const std::string& inAutoConfigUrl);

} // namespace Corvane::Platform
