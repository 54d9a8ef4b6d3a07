#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Corvane::Platform {

// Replaces the running process by the program at inPath, which receives the
// command line that Windows would build from inArguments: the elements joined
// with single spaces, no quotes added, split again by the Windows rules.
// Path and elements are UTF-8, as ProcessArguments gives them. On Windows the
// program starts as a new process and this one ends with exit code 0.
// Returns only when the program cannot be started.
void ReplaceProcess(const std::string& inPath, const std::vector<std::string>& inArguments);

// Starts the program at inPath with the same command line rules as
// ReplaceProcess and waits for it to end, without a time limit. Path and
// elements are narrow texts in the ANSI code page, as file paths are held.
// A downloaded file lacks execute permission on POSIX, so its owner is given
// it first.
// Returns the exit code; nothing when the program cannot be started or does
// not end normally (killed by a signal).
std::optional<int> SpawnAndWait(const std::string& inPath, const std::vector<std::string>& inArguments);

} // namespace Corvane::Platform
