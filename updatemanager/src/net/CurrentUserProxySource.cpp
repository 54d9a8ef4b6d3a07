/*
 * Hands out one process-wide source of proxy settings; its cached state is mutable because the
 * lookups are const and shared between threads.
 */
#include "updatemanager/src/net/CurrentUserProxySource.h"

namespace Corvane::UpdateManager {

const CurrentUserProxySource& CurrentUserProxySource::Instance()
{
    static const CurrentUserProxySource instance;
    return instance;
}

std::optional<Platform::SystemProxySettings> CurrentUserProxySource::Settings() const
{
    // Callers that arrive during the first read wait for it; an empty result is kept as well.
    std::call_once(mRead, [this] { mSettings = Platform::CurrentUserProxySettings(); });
    return mSettings;
}

std::optional<std::string> CurrentUserProxySource::AutoProxyForUrl(const std::string& inUrl, bool inAutoDetect,
                                                                   const std::string& inAutoConfigUrl) const
{
    if (mAutoProxyFailed) {
        return std::nullopt;
    }
    std::optional<std::string> answer = Platform::AutoProxyForUrl(inUrl, inAutoDetect, inAutoConfigUrl);
    if (!answer) {
        // Lookups already running in other threads still finish; later calls return at the check
        // above.
        mAutoProxyFailed = true;
    }
    return answer;
}

} // namespace Corvane::UpdateManager
