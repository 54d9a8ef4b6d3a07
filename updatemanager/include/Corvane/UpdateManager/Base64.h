#pragma once

#include <string>

namespace Corvane::UpdateManager {

// RFC 4648 base64 with padding, strictly: only the standard alphabet, a
// length that is a multiple of four, "=" only as the one or two last
// characters, and unused bits of the last character zero, so that each byte
// string has exactly one text. No white space. Anything else is refused
// (false, outBytes unchanged). Free functions: any thread.
bool DecodeBase64Strict(const std::string& inText, std::string& outBytes);

// The one text DecodeBase64Strict accepts for the bytes.
std::string EncodeBase64(const std::string& inBytes);

} // namespace Corvane::UpdateManager
