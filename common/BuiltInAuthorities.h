#pragma once

#include <string>
#include <vector>

namespace Corvane::Poco {

// The certificate authorities the program trusts on its own, one PEM text
// each, taken from the system's public bundle when the program was built.
const std::vector<std::string>& BuiltInAuthorities();

} // namespace Corvane::Poco
