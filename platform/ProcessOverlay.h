#pragma once

#include <string>
#include <vector>

namespace Corvane::Platform {

// Replaces the running process by the program at inPath, which receives the
// command line that Windows would build from inArguments: the elements joined
// with single spaces, no quotes added, split again by the Windows rules.
// Returns only when the program cannot be started.
void ReplaceProcess(const std::string& inPath, const std::vector<std::string>& inArguments);

} // namespace Corvane::Platform
