#pragma once

#include <string>

namespace Corvane::Platform {

// The value of an environment variable. Names match without regard to case,
// as on Windows (an exact match wins). False when the variable is not set.
bool GetEnvironmentValue(const std::string& inName, std::string& outValue);

// The value of the variable spelt exactly so, letter case included, on every
// system. False when no variable has that spelling.
bool GetEnvironmentValueExactCase(const std::string& inName, std::string& outValue);

} // namespace Corvane::Platform
