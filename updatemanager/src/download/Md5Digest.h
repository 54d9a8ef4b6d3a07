#pragma once

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>

namespace Corvane::UpdateManager {

// An incremental MD5 (OpenSSL's EVP digest). One thread at a time.
class Md5Digest
{
public:
    Md5Digest();

    // Starts again from empty data.
    void Reset();
    void Update(const char* inBytes, std::size_t inLength);
    // Adds up to inLimit bytes read from the stream; returns how many were read.
    // A read error marks the digest failed.
    std::int64_t UpdateFrom(std::istream& ioStream, std::int64_t inLimit);
    // 32 lower-case hex digits; empty when anything failed. Call once per Reset.
    std::string FinishHex();

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> mContext;
    bool mFailed = false;
};

} // namespace Corvane::UpdateManager
