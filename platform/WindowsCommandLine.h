#pragma once

#include <string>
#include <vector>

namespace Corvane::Platform {

// Joins arguments with single spaces and adds no quotes, as the Windows C
// runtime does when it builds a child's command line from an argument vector.
std::string JoinCommandLine(const std::vector<std::string>& inArguments);

// Splits a command line by the rules Windows programs use to build their
// argument vector: blanks separate arguments, double quotes group, and
// backslashes escape only when they precede a double quote. The program name
// (first element) takes quotes literally and knows no escapes.
std::vector<std::string> SplitCommandLine(const std::string& inCommandLine);

} // namespace Corvane::Platform
