#include "platform/SystemProxy.h"

namespace Corvane::Platform {

std::optional<SystemProxySettings> CurrentUserProxySettings()
{
    return std::nullopt;
}

std::optional<std::string> AutoProxyForUrl(const std::string&, bool, const std::string&)
{
    return std::nullopt;
}

} // namespace Corvane::Platform
