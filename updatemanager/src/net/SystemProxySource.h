#pragma once

#include "platform/SystemProxy.h"

#include <optional>
#include <string>

namespace Corvane::UpdateManager {

// Where the system's proxy settings come from: the current user's, or a
// test's. Implementations are safe from any thread.
class SystemProxySource
{
public:
    virtual ~SystemProxySource() = default;

    // Nothing when the system keeps no settings.
    virtual std::optional<Platform::SystemProxySettings> Settings() const = 0;

    // The automatic configuration's answer for inUrl (a proxy list, empty for
    // direct); nothing when the lookup fails.
    virtual std::optional<std::string> AutoProxyForUrl(const std::string& inUrl, bool inAutoDetect,
                                                       const std::string& inAutoConfigUrl) const = 0;
};

} // namespace Corvane::UpdateManager
