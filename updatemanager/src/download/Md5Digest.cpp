#include "updatemanager/src/download/Md5Digest.h"

#include <algorithm>
#include <vector>

namespace Corvane::UpdateManager {

namespace {

// Large reads keep the digest close to the disk's speed.
constexpr std::size_t kReadSize = 1024 * 1024;

std::string ToLowerHex(const unsigned char* inBytes, unsigned int inLength)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(inLength * 2);
    for (unsigned int i = 0; i < inLength; ++i) {
        text += kDigits[inBytes[i] >> 4];
        text += kDigits[inBytes[i] & 0x0F];
    }
    return text;
}

} // namespace

Md5Digest::Md5Digest()
    : mContext(EVP_MD_CTX_new(), &EVP_MD_CTX_free)
{
    Reset();
}

void Md5Digest::Reset()
{
    mFailed = !mContext || EVP_DigestInit_ex(mContext.get(), EVP_md5(), nullptr) != 1;
}

void Md5Digest::Update(const char* inBytes, std::size_t inLength)
{
    if (!mFailed && EVP_DigestUpdate(mContext.get(), inBytes, inLength) != 1) {
        mFailed = true;
    }
}

std::int64_t Md5Digest::UpdateFrom(std::istream& ioStream, std::int64_t inLimit)
{
    std::vector<char> buffer(static_cast<std::size_t>(std::clamp<std::int64_t>(inLimit, 0, kReadSize)));
    std::int64_t total = 0;
    while (ioStream && total < inLimit) {
        const auto wanted = std::min<std::int64_t>(inLimit - total, static_cast<std::int64_t>(buffer.size()));
        ioStream.read(buffer.data(), static_cast<std::streamsize>(wanted));
        const std::streamsize count = ioStream.gcount();
        if (count <= 0) {
            break;
        }
        Update(buffer.data(), static_cast<std::size_t>(count));
        total += count;
    }
    // A read error must not pass for the digest of shorter data.
    if (ioStream.bad()) {
        mFailed = true;
    }
    return total;
}

std::string Md5Digest::FinishHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (mFailed || EVP_DigestFinal_ex(mContext.get(), digest, &length) != 1) {
        return {};
    }
    mFailed = true; // finished: only a Reset starts it again
    return ToLowerHex(digest, length);
}

} // namespace Corvane::UpdateManager
