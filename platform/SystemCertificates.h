#pragma once

#include <string>
#include <vector>

namespace Corvane::Platform {

// The encoded (DER) certificates of one of the current user's system
// certificate stores, such as "ROOT" or "Disallowed" on Windows (which also
// show the machine's and group policy's). Empty where the system keeps no such
// store (POSIX: the TLS library's default locations play its part) or where it
// cannot be opened. Safe from any thread.
std::vector<std::string> SystemStoreCertificates(const std::string& inStoreName);

} // namespace Corvane::Platform
