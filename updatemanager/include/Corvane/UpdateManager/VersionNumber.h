#pragma once

#include <cstdint>
#include <string>

namespace Corvane::UpdateManager {

// A dotted version text as a number that compares field by field: up to four
// 16-bit fields, most significant first. 0 when the text is unreadable.
std::uint64_t VersionNumber(const std::string& inVersion);

} // namespace Corvane::UpdateManager
