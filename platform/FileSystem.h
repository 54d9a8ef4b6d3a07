#pragma once

#include <string>

namespace Corvane::Platform {

enum class PathState { Exists, Missing, Error };

// Whether the path names an existing entry of any kind (file, folder, ...);
// Error when the test itself fails (no permission to look, and the like).
PathState GetPathState(const std::wstring& inPath);

// GetPathState is Exists; an error while testing counts as not existing.
bool PathExists(const std::wstring& inPath);

// Joins two path components with this system's separator; an empty
// component adds nothing.
std::wstring JoinPath(const std::wstring& inLeft, const std::wstring& inRight);

} // namespace Corvane::Platform
