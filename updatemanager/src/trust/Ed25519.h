#pragma once

#include <cstddef>
#include <string>

namespace Corvane::UpdateManager {

inline constexpr std::size_t kEd25519KeySize = 32;
inline constexpr std::size_t kEd25519SignatureSize = 64;

// Whether inSignature is a valid Ed25519 signature of inMessage under the raw
// 32-byte public key (OpenSSL's EVP interface, no digest). False for a key or
// signature of the wrong size. Any thread.
bool VerifyEd25519(const std::string& inRawKey, const std::string& inMessage, const std::string& inSignature);

// The key's id: lower-case hex of the first 8 bytes of the SHA-256 of the raw key.
std::string KeyIdOf(const std::string& inRawKey);

} // namespace Corvane::UpdateManager
