#pragma once

#include <string>

namespace Corvane::UpdateManager {

// Replaces the folder placeholders <pf64>, <pf86>, <data> and <user> with the
// program files (64 and 32 bit), program data and user profile folders.
// Other tokens, and those whose folder cannot be found, stay as written.
std::string ExpandFolderPlaceholders(const std::string& inText);

} // namespace Corvane::UpdateManager
