#include "common/LogLevel.h"

namespace {
const char* const kNames[] = {"debug", "info", "notice", "warning", "error", "except", "assert"};
constexpr LogLevel kLevelCount = sizeof(kNames) / sizeof(kNames[0]);
} // namespace

const char* LogLevelName(LogLevel inLevel)
{
    return inLevel >= 0 && inLevel < kLevelCount ? kNames[inLevel] : "";
}

std::optional<LogLevel> LogLevelFromName(const std::string& inName)
{
    for (LogLevel level = 0; level < kLevelCount; ++level) {
        if (inName == kNames[level]) {
            return level;
        }
    }
    return std::nullopt;
}
