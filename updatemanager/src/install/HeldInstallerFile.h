#pragma once

#include "platform/HeldFile.h"
#include "updatemanager/src/install/InstallerStart.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace Corvane::UpdateManager {

// What a download checked again right before it is run or unpacked is found to be.
enum class FileCheck {
    Verified,
    ChecksumDiffers,    // an MD5 alone differs
    NotTheVerifiedFile, // differs from the SHA-256 it was verified against
};

// A downloaded installer or component file, held from its first check until
// its last start returns (Platform::HeldFile) and checked again through the
// hold before every start: by its SHA-256 (and MD5 when given) when the
// signed manifest gave one, else by its MD5; with neither it is only held.
// Owned by the install thread.
class HeldInstallerFile
{
public:
    HeldInstallerFile(const boost::filesystem::path& inPath, std::string inMd5, std::string inSha256);

    // Opens and holds the file, trying again for a while when another
    // program holds it (TransientRetry): 0, or the system's error code.
    int Hold();
    // Lets go of the file, so that it can be removed.
    void Release() { mFile = Platform::HeldFile(); }
    // Reads the held file once for its digests; the outcome is kept for LastCheck.
    FileCheck Check();
    FileCheck LastCheck() const { return mLastCheck; }
    // Starts the held program through inStart. A file that could not be held
    // is opened once more first; when that fails too, its error is the start's.
    Platform::StartOutcome Start(const ProgramStarter& inStart, const std::vector<std::string>& inArguments,
                                 Platform::StartMode inMode);

    const Platform::HeldFile& File() const { return mFile; }
    const boost::filesystem::path& Path() const { return mPath; }

private:
    boost::filesystem::path mPath;
    std::string mMd5;
    std::string mSha256;
    Platform::HeldFile mFile;
    FileCheck mLastCheck = FileCheck::Verified;
};

} // namespace Corvane::UpdateManager
