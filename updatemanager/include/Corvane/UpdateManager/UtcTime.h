#pragma once

#include <chrono>
#include <string>

namespace Corvane::UpdateManager {

// A point in time to the second (wide enough for any four-digit year).
using UtcSeconds = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;

// Reads an RFC 3339 UTC time, "YYYY-MM-DDTHH:MM:SS" with optional fractional
// seconds (dropped) and a final "Z": no other offset, no lower-case letters,
// no leap second. False, outTime unchanged, for anything else. Any thread.
bool ParseUtcTime(const std::string& inText, UtcSeconds& outTime);

// The current time, to the second.
UtcSeconds UtcNow();

} // namespace Corvane::UpdateManager
