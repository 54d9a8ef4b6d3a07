#include "common/EvpDigest.h"

namespace Corvane {

EvpDigest::EvpDigest(DigestAlgorithm inAlgorithm)
    : mAlgorithm(inAlgorithm == DigestAlgorithm::Sha256 ? EVP_sha256() : EVP_md5())
    , mContext(EVP_MD_CTX_new(), &EVP_MD_CTX_free)
{
    Reset();
}

void EvpDigest::Reset()
{
    mFailed = !mContext || EVP_DigestInit_ex(mContext.get(), mAlgorithm, nullptr) != 1;
}

void EvpDigest::Update(const void* inBytes, std::size_t inLength)
{
    if (!mFailed && EVP_DigestUpdate(mContext.get(), inBytes, inLength) != 1) {
        mFailed = true;
    }
}

std::string EvpDigest::FinishBytes()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (mFailed || EVP_DigestFinal_ex(mContext.get(), digest, &length) != 1) {
        return {};
    }
    mFailed = true; // finished: only a Reset starts it again
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string EvpDigest::FinishHex()
{
    return ToLowerHex(FinishBytes());
}

std::string ToLowerHex(const std::string& inBytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(inBytes.size() * 2);
    for (const char c : inBytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::string Sha256Of(const std::string& inBytes)
{
    EvpDigest digest(DigestAlgorithm::Sha256);
    digest.Update(inBytes.data(), inBytes.size());
    return digest.FinishBytes();
}

} // namespace Corvane
