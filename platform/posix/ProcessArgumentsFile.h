#pragma once

#include <string>
#include <vector>

namespace Corvane::Platform {

// The argument list in a file of NUL-terminated arguments, as
// /proc/self/cmdline holds it; the arguments recorded at program entry when
// the file cannot be read (no /proc).
std::vector<std::string> ProcessArgumentsFrom(const std::string& inArgumentFile);

} // namespace Corvane::Platform
