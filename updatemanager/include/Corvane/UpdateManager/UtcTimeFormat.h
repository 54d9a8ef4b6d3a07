#pragma once

#include "Corvane/UpdateManager/UtcTime.h"

#include <string>

namespace Corvane::UpdateManager {

// The time as RFC 3339 UTC, "YYYY-MM-DDTHH:MM:SSZ", as ParseUtcTime reads it. Any thread.
std::string FormatUtcTime(UtcSeconds inTime);

} // namespace Corvane::UpdateManager
