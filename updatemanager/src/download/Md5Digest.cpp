#include "updatemanager/src/download/Md5Digest.h"

#include <algorithm>
#include <vector>

namespace Corvane::UpdateManager {

namespace {

// Large reads keep the digest close to the disk's speed.
constexpr std::size_t kReadSize = 1024 * 1024;

} // namespace

Md5Digest::Md5Digest(bool inWithSha256)
    : mMd5(DigestAlgorithm::Md5)
{
    if (inWithSha256) {
        mSha256.emplace(DigestAlgorithm::Sha256);
    }
}

void Md5Digest::Reset()
{
    mMd5.Reset();
    if (mSha256) {
        mSha256->Reset();
    }
}

void Md5Digest::Update(const char* inBytes, std::size_t inLength)
{
    mMd5.Update(inBytes, inLength);
    if (mSha256) {
        mSha256->Update(inBytes, inLength);
    }
}

std::int64_t Md5Digest::UpdateFrom(std::istream& ioStream, std::int64_t inLimit, const StopCheck& inStop)
{
    std::vector<char> buffer(static_cast<std::size_t>(std::clamp<std::int64_t>(inLimit, 0, kReadSize)));
    std::int64_t total = 0;
    while (ioStream && total < inLimit && !StopAsked(inStop)) {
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
        mMd5.Fail();
        if (mSha256) {
            mSha256->Fail();
        }
    }
    return total;
}

Checksums Md5Digest::Finish()
{
    Checksums checksums;
    checksums.md5 = mMd5.FinishHex();
    if (mSha256) {
        checksums.sha256 = mSha256->FinishHex();
    }
    return checksums;
}

} // namespace Corvane::UpdateManager
