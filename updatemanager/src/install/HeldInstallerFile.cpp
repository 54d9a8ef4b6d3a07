#include "updatemanager/src/install/HeldInstallerFile.h"

#include "common/LogChannels.h"

#include "common/TransientRetry.h"
#include "platform/SystemError.h"
#include "updatemanager/src/download/Md5Digest.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Corvane::UpdateManager {

namespace {

constexpr std::size_t kChunk = 1024 * 1024;

// Both digests empty when the file cannot be read to its end.
Checksums HashHeld(const Platform::HeldFile& inFile, bool inWithSha256)
{
    Md5Digest digest(inWithSha256);
    std::vector<char> buffer(kChunk);
    std::uint64_t offset = 0;
    for (;;) {
        const std::int64_t read = inFile.ReadAt(offset, buffer.data(), buffer.size());
        if (read < 0) {
            return {};
        }
        if (read == 0) {
            return digest.Finish();
        }
        digest.Update(buffer.data(), static_cast<std::size_t>(read));
        offset += static_cast<std::uint64_t>(read);
    }
}

Platform::StartOutcome NotOpened(int inError)
{
    Platform::StartOutcome outcome;
    outcome.failure = Platform::IsTransientFileError(inError) ? Platform::StartFailure::FileBusy
                                                              : Platform::StartFailure::Other;
    outcome.systemCode = inError;
    outcome.message = Platform::SystemErrorText(inError);
    return outcome;
}

} // namespace

HeldInstallerFile::HeldInstallerFile(const boost::filesystem::path& inPath, std::string inMd5, std::string inSha256)
    : mPath(inPath), mMd5(std::move(inMd5)), mSha256(std::move(inSha256))
{}

int HeldInstallerFile::Hold()
{
    TransientRetry retry(LogChannels::kInstall, "open of " + mPath.string());
    int error = 0;
    do {
        error = mFile.Open(mPath.string());
    } while (error != 0 && retry.Again(Platform::IsTransientFileError(error), Platform::SystemErrorText(error)));
    return error;
}

FileCheck HeldInstallerFile::Check()
{
    if (mSha256.empty()) {
        const bool differs = !mMd5.empty() && mMd5 != HashHeld(mFile, false).md5;
        mLastCheck = differs ? FileCheck::ChecksumDiffers : FileCheck::Verified;
        return mLastCheck;
    }
    const Checksums checksums = HashHeld(mFile, true);
    const bool same = checksums.sha256 == mSha256 && (mMd5.empty() || checksums.md5 == mMd5);
    mLastCheck = same ? FileCheck::Verified : FileCheck::NotTheVerifiedFile;
    return mLastCheck;
}

Platform::StartOutcome HeldInstallerFile::Start(const ProgramStarter& inStart,
                                                const std::vector<std::string>& inArguments,
                                                Platform::StartMode inMode)
{
    if (!mFile.IsOpen()) {
        const int error = mFile.Open(mPath.string());
        if (error != 0) {
            return NotOpened(error);
        }
    }
    return inStart(mFile, inArguments, inMode);
}

} // namespace Corvane::UpdateManager
