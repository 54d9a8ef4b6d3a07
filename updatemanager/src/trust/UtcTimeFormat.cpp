#include "Corvane/UpdateManager/UtcTimeFormat.h"

#include <Poco/DateTimeFormatter.h>
#include <Poco/Timestamp.h>

namespace Corvane::UpdateManager {

std::string FormatUtcTime(UtcSeconds inTime)
{
    const auto seconds = static_cast<std::time_t>(inTime.time_since_epoch().count());
    return ::Poco::DateTimeFormatter::format(::Poco::Timestamp::fromEpochTime(seconds), "%Y-%m-%dT%H:%M:%SZ");
}

} // namespace Corvane::UpdateManager
