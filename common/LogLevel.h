#pragma once

#include <optional>
#include <string>

// Levels of log statements, lowest first. The names are written into lines.
using LogLevel = int;

namespace LogLevels {
constexpr LogLevel Debug = 0;
constexpr LogLevel Info = 1;
constexpr LogLevel Notice = 2;
constexpr LogLevel Warning = 3;
constexpr LogLevel Error = 4;
constexpr LogLevel Except = 5;
constexpr LogLevel Assert = 6;
} // namespace LogLevels

const char* LogLevelName(LogLevel inLevel);

// The level with that name, if any.
std::optional<LogLevel> LogLevelFromName(const std::string& inName);
