#include "updatemanager/src/scanner/VersionFinderSet.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "Corvane/UpdateManager/LocalProductInfo.h"

namespace Corvane::UpdateManager {

void VersionFinderSet::Add(std::unique_ptr<VersionFinder> inFinder)
{
    mFinders.push_back(std::move(inFinder));
}

bool VersionFinderSet::FindVersion(std::string& ioVersion, bool& outExists)
{
    outExists = false;
    ioVersion = kUnknownVersion;
    for (const auto& finder : mFinders) {
        bool exists = false;
        const bool found = finder->FindVersion(ioVersion, exists);
        outExists = outExists || exists;
        if (found) {
            return true;
        }
    }
    if (!outExists) {
        ioVersion = kNotInstalled;
    }
    CLOG(LogChannels::kUpdateManager, LogLevels::Debug, "VersionFinderSet: Didn't find any version number.");
    return false;
}

} // namespace Corvane::UpdateManager
