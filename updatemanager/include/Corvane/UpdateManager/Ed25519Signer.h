#pragma once

#include <openssl/evp.h>

#include <boost/filesystem/path.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace Corvane::UpdateManager {

// A private key that cannot be read, made or used; the text names no secret.
class SigningKeyError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// An Ed25519 private key that signs through OpenSSL's EVP interface (no
// digest). Copies share the key, which is never changed after it is made;
// each Sign uses a context of its own, so a signer may be used from any thread.
class Ed25519Signer
{
public:
    // A fresh random key.
    static Ed25519Signer Generate();
    // Reads a PEM private key (PKCS#8, as "openssl genpkey -algorithm ed25519"
    // writes it). An encrypted one needs the passphrase; without one it is
    // refused, never asked for on a terminal. Throws SigningKeyError.
    static Ed25519Signer FromPem(const std::string& inPem, const std::optional<std::string>& inPassphrase);
    static Ed25519Signer FromPemFile(const boost::filesystem::path& inPath,
                                     const std::optional<std::string>& inPassphrase);

    // The raw 32-byte public key.
    std::string RawPublicKey() const;
    // KeyIdOf the public key.
    std::string KeyId() const;
    // The 64-byte signature of the message. Throws SigningKeyError.
    std::string Sign(const std::string& inMessage) const;
    // The key as PEM PKCS#8, encrypted with AES-256-CBC under the passphrase
    // when one is given. Throws SigningKeyError.
    std::string ToPem(const std::optional<std::string>& inPassphrase) const;

private:
    explicit Ed25519Signer(std::shared_ptr<EVP_PKEY> inKey);

    std::shared_ptr<EVP_PKEY> mKey;
};

} // namespace Corvane::UpdateManager
