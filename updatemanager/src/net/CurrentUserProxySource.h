#pragma once

#include "updatemanager/src/net/SystemProxySource.h"

#include <atomic>
#include <mutex>

namespace Corvane::UpdateManager {

// The current user's proxy settings, read once for the process. Once an
// automatic lookup has failed it is not tried again: detection that finds
// nothing can take seconds, and the system would answer the same. One for
// the process; safe from any thread.
class CurrentUserProxySource : public SystemProxySource
{
public:
    static const CurrentUserProxySource& Instance();

    std::optional<Platform::SystemProxySettings> Settings() const override;
    std::optional<std::string> AutoProxyForUrl(const std::string& inUrl, bool inAutoDetect,
                                               const std::string& inAutoConfigUrl) const override;

private:
    CurrentUserProxySource() = default;

    mutable std::once_flag mRead;
    mutable std::optional<Platform::SystemProxySettings> mSettings; // written once, under mRead
    mutable std::atomic<bool> mAutoProxyFailed{false};               // written by any requesting thread
};

} // namespace Corvane::UpdateManager
