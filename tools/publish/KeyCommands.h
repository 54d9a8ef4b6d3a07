#pragma once

#include <optional>
#include <string>

namespace Corvane::Publish {

// Signing key files for updater-publish. Free functions: any thread.

// Writes a new Ed25519 private key as PEM PKCS#8 to a new file readable by its
// owner only, encrypted when a passphrase is given; an existing file is never
// replaced. Returns the public key as base64 of its raw 32 bytes. Throws PublishError.
std::string GenerateKeyFile(const std::string& inPath, const std::optional<std::string>& inPassphrase);

// The base64 raw public key of a private key file. Throws PublishError.
std::string PublicKeyOfFile(const std::string& inPath, const std::optional<std::string>& inPassphrase);

} // namespace Corvane::Publish
