#pragma once

#include "updatemanager/src/net/ProxyChoice.h"
#include "updatemanager/src/net/SystemProxySource.h"

#include <string>

namespace Corvane::UpdateManager {

// What unusableVariable says of a fixed proxy in the system's settings.
extern const char* const kSystemProxySetting;

// The proxy of a request by the system's settings, as a browser-like client
// takes them: with auto-detection or a configuration script, the automatic
// lookup's first usable proxy (or direct, or refused); when that lookup fails,
// or without them, the fixed proxy serving inScheme unless the bypass list
// names inHost (refused when it cannot be used); else direct. inUrl is the whole URL, without user information.
ProxyChoice ChooseSystemProxy(const SystemProxySource& inSource, const std::string& inScheme,
                              const std::string& inHost, const std::string& inUrl);

} // namespace Corvane::UpdateManager
