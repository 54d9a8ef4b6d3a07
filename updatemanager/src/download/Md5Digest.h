#pragma once

#include "common/EvpDigest.h"
#include "Corvane/UpdateManager/FileChecksum.h"
#include "Corvane/UpdateManager/StopCheck.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>

namespace Corvane::UpdateManager {

// An incremental MD5 and, when asked for, a SHA-256 of the same bytes, so that
// the data is read once for both. One thread at a time.
class Md5Digest
{
public:
    explicit Md5Digest(bool inWithSha256 = false);

    // Starts again from empty data.
    void Reset();
    void Update(const char* inBytes, std::size_t inLength);
    // Adds up to inLimit bytes read from the stream; returns how many were read,
    // fewer when inStop asks (checked every 1 MiB). A read error marks the digest failed.
    std::int64_t UpdateFrom(std::istream& ioStream, std::int64_t inLimit, const StopCheck& inStop = {});
    // 32 lower-case hex digits; empty when anything failed. Call once per Reset.
    std::string FinishHex() { return Finish().md5; }
    // Both digests; call once per Reset, in place of FinishHex.
    Checksums Finish();

private:
    EvpDigest mMd5;
    std::optional<EvpDigest> mSha256;
};

} // namespace Corvane::UpdateManager
