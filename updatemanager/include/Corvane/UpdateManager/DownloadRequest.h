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
    // The answer's size: a body without a length is read only this far.
    std::int64_t mExpectedSize = 0;
    // A signed manifest vouches for the size and the file's name: any longer
    // body fails, and the name, never the server's Content-Disposition, says
    // whether the file is run or unpacked.
    bool mSigned = false;
    std::int64_t mStartingPosition = 0; // bytes the caller believes are on disk
    std::string mHash; // the component's hash text; empty for a single download
};

} // namespace Corvane::UpdateManager
