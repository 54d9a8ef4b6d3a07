/*
 * Finds a version in the version resource of one file, whose path is expanded and widened once, at
 * construction.
 */
#include "updatemanager/src/scanner/FileVersionFinder.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "platform/FileSystem.h"
#include "platform/TextConversion.h"
#include "updatemanager/src/scanner/ExpandFolderPlaceholders.h"
#include "updatemanager/src/scanner/FileVersionResource.h"

namespace Corvane::UpdateManager {

FileVersionFinder::FileVersionFinder(const std::string& inPath)
    : mPath(Platform::NarrowToWide(ExpandFolderPlaceholders(inPath)))
{
}

bool FileVersionFinder::FindVersion(std::string& ioVersion, bool& outExists)
{
    // Set before the resource is read, so a file without a readable version gives a false result
    // with outExists true, which tells it from a missing file.
    outExists = Platform::PathExists(mPath);
    if (!outExists || !ReadFileVersionResource(mPath, ioVersion)) {
        return false;
    }
    CLOG(LogChannels::kUpdateManager, LogLevels::Debug, "FileVersion: Found version " << ioVersion << " for item " << PathText());
    return true;
}

std::string FileVersionFinder::PathText() const
{
    return Platform::WideToNarrowText(mPath);
}

} // namespace Corvane::UpdateManager
