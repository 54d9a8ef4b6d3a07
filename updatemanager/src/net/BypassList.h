#pragma once

#include <string>

namespace Corvane::UpdateManager {

// Whether the system's proxy bypass list sends the host direct: entries
// separated by ';' or blanks, each a host name or address where '*' stands
// for any run of characters, compared without regard to case; "<local>"
// matches every host name without a full stop. Pure.
bool BypassListMatches(const std::string& inList, const std::string& inHost);

} // namespace Corvane::UpdateManager
