#pragma once

#include <openssl/evp.h>

#include <cstddef>
#include <memory>
#include <string>

namespace Corvane {

enum class DigestAlgorithm { Md5, Sha256 };

// One incremental digest through OpenSSL's EVP interface. One thread at a time.
class EvpDigest
{
public:
    explicit EvpDigest(DigestAlgorithm inAlgorithm);

    // Starts again from empty data.
    void Reset();
    void Update(const void* inBytes, std::size_t inLength);
    // What was added is incomplete: no result until the next Reset.
    void Fail() { mFailed = true; }
    // The raw digest; empty when anything failed. Call once per Reset.
    std::string FinishBytes();
    // The same as lower-case hex.
    std::string FinishHex();

private:
    const EVP_MD* mAlgorithm;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> mContext;
    bool mFailed = false;
};

// Lower-case hex of the bytes, two digits a byte.
std::string ToLowerHex(const std::string& inBytes);

// The SHA-256 of the bytes, raw (32 bytes; empty if OpenSSL fails).
std::string Sha256Of(const std::string& inBytes);

} // namespace Corvane
