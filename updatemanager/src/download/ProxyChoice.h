#pragma once

#include "updatemanager/src/download/ProxyServer.h"

#include <optional>
#include <string>

namespace Corvane::UpdateManager {

// Where one request goes: through a proxy, or direct. When a setting names a
// proxy that cannot be used, the request goes direct and unusableVariable
// names the setting. A plain value.
struct ProxyChoice {
    std::optional<ProxyServer> proxy;
    std::string unusableVariable;
};

} // namespace Corvane::UpdateManager
