#pragma once

#include <string>
#include <vector>

namespace Corvane::Platform {

// The process's own argument list as the OS holds it, program path first,
// each element in UTF-8. Independent of what a framework passed to main.
std::vector<std::string> ProcessArguments();

} // namespace Corvane::Platform
