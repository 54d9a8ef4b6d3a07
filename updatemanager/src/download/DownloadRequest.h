#pragma once

#include <cstdint>
#include <string>

namespace Corvane::UpdateManager {

// One file to download.
struct DownloadRequest {
    std::string mUrl;
    std::string mDestination;
    std::string mExpectedChecksum; // MD5, 32 lower-case hex digits; empty when unknown
    std::int64_t mExpectedSize = 0; // for progress only
    std::int64_t mStartingPosition = 0; // bytes the caller believes are on disk
    std::string mHash; // the component's hash text; empty for a single download
};

} // namespace Corvane::UpdateManager
