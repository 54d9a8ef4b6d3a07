#pragma once

#include <string>

namespace Corvane::Platform {

// Whether the path names an existing entry of any kind (file, folder, ...).
// An error while testing counts as not existing.
bool PathExists(const std::wstring& inPath);

// Joins two path components with this system's separator; an empty
// component adds nothing.
std::wstring JoinPath(const std::wstring& inLeft, const std::wstring& inRight);

} // namespace Corvane::Platform
