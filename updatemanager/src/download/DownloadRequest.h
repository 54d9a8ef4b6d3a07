#pragma once

#include <cstdint>
#include <string>

namespace Corvane::UpdateManager {

// One file to download.
struct DownloadRequest {
    std::string mUrl;
    std::string mDestination;
    std::string mExpectedChecksum; // MD5, 32 lower-case hex digits; empty when unknown
    std::string mExpectedSha256; // 64 lower-case hex digits; empty when unknown
    // The answer's size: a body without a length is read only this far; when
    // mExactSize (a signed manifest vouches for it), any longer body fails.
    std::int64_t mExpectedSize = 0;
    bool mExactSize = false;
    std::int64_t mStartingPosition = 0; // bytes the caller believes are on disk
    std::string mHash; // the component's hash text; empty for a single download
};

} // namespace Corvane::UpdateManager
