#include "updatemanager/src/download/StreamedChecksum.h"

#include "common/FileStreams.h"

#include <fstream>

namespace Corvane::UpdateManager {

void StreamedChecksum::Begin(const boost::filesystem::path& inPath, std::int64_t inLength, bool inWithSha256,
                             const StopCheck& inStop)
{
    if (inWithSha256 != mWithSha256) {
        mDigest = std::make_unique<Md5Pipeline>(inWithSha256);
        mWithSha256 = inWithSha256;
    }
    mDigest->Reset();
    mCovered = 0;
    mValid = inLength >= 0;
    if (inLength > 0) {
        std::ifstream in = OpenInputFile(inPath);
        mCovered = mDigest->UpdateFrom(in, inLength, inStop);
        mValid = mCovered == inLength;
    }
}

void StreamedChecksum::Add(std::int64_t inOffset, const char* inBytes, std::size_t inLength)
{
    if (!mValid || inOffset != mCovered) {
        mValid = false;
        return;
    }
    mDigest->Update(inBytes, inLength);
    mCovered += static_cast<std::int64_t>(inLength);
}

Checksums StreamedChecksum::Finish(std::int64_t inFileSize)
{
    const bool covered = mValid && mCovered == inFileSize;
    mValid = false;
    return covered ? mDigest->Finish() : Checksums();
}

} // namespace Corvane::UpdateManager
