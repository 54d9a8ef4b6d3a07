#pragma once

#include <string>

namespace Corvane::Platform {

// The value of an environment variable. Names match without regard to case,
// as on Windows (an exact match wins). False when the variable is not set.
bool GetEnvironmentValue(const std::string& inName, std::string& outValue);

} // namespace Corvane::Platform
