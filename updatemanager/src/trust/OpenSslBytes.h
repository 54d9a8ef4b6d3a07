#pragma once

#include <string>

namespace Corvane::UpdateManager {

// A string's bytes as OpenSSL's calls take them.
inline const unsigned char* OpenSslBytes(const std::string& inText)
{
    return reinterpret_cast<const unsigned char*>(inText.data());
}

} // namespace Corvane::UpdateManager
