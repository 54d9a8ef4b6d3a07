// The installer's status, computed from the versions and what lies on disk.
#include "updatemanager/src/install/ConfirmFile.h"
#include "updatemanager/src/install/Installer.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "Corvane/UpdateManager/FileChecksum.h"
#include "Corvane/UpdateManager/VersionNumber.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>

namespace fs = boost::filesystem;

namespace Corvane::UpdateManager {

namespace {


// Existence tests of one computation: after the first file-system error every
// further test counts as finding nothing.
class ExistenceTests
{
public:
    bool Exists(const fs::path& inPath)
    {
        if (mFailed) {
            return false;
        }
        try {
            return fs::exists(inPath);
        } catch (const fs::filesystem_error& inError) {
            CLOG(LogChannels::kUpdateManager, LogLevels::Warning, "Failed to check file existence. (" << inError.what() << ")");
            mFailed = true;
            return false;
        }
    }

private:
    bool mFailed = false;
};

} // namespace

void Installer::Init(const ProductKey& inKey, const std::string& inInstallerUrl,
                     const std::string& inChecksum, const fs::path& inInstallerPath,
                     const fs::path& inUninstallerPath, const std::string& inInstalledVersion,
                     const std::string& inLatestVersion)
{
    mKey = inKey;
    mInstallerUrl = inInstallerUrl;
    mInstallerChecksum = inChecksum;
    mInstallerPath = inInstallerPath;
    mUninstallerPath = inUninstallerPath;
    mProductStatus = ProductStatus::Unknown;
    mDownloadedSize = 0;
    ComputeStatus(inInstalledVersion, inLatestVersion);
    mInitialized = true;
}

void Installer::ComputeStatus(const std::string& inInstalledVersion, const std::string& inLatestVersion)
{
    CLOG(LogChannels::kUpdateManager, LogLevels::Info, "Installer computing status " << ProductStatusName(mProductStatus)
                                        << " localVersion:" << inInstalledVersion
                                        << " latestVersion:" << inLatestVersion);
    const ProductStatus status = mProductStatus;
    if (status == ProductStatus::InstallError) {
        return;
    }
    mDownloadedSize = 0;
    if (status == ProductStatus::DownloadInProgress) {
        return;
    }
    if (status == ProductStatus::InstallComplete) {
        mProductStatus = ProductStatus::UpToDate;
        return;
    }
    const std::uint64_t latest = VersionNumber(inLatestVersion);
    if (latest == 0) {
        mProductStatus = ProductStatus::Unknown;
        return;
    }
    if (latest <= VersionNumber(inInstalledVersion)) {
        mProductStatus = ProductStatus::UpToDate;
        return;
    }
    ComputeDiskStatus();
}

void Installer::ComputeDiskStatus()
{
    const bool patch = InstallsComponents();
    const DiskFindings findings = patch ? FindComponentFiles() : FindInstallerFile();
    bool pausedFlag = false;
    bool completeFlag = false;
    if (!findings.found) {
        mProductStatus = ProductStatus::UpdateNeeded;
    } else {
        completeFlag = findings.confirmed && (patch ? ConfirmComponentFiles() : ConfirmInstallerFile());
        if (completeFlag) {
            mProductStatus = ProductStatus::InstallerAvailable;
        } else {
            mDownloadedSize = patch ? findings.partialSize : FileSizeOrZero(mInstallerPath);
            pausedFlag = !patch || ComponentsArePaused();
            if (!pausedFlag) {
                mProductStatus = ProductStatus::UpdateNeeded;
            } else if (mProductStatus != ProductStatus::DownloadInterrupted) {
                mProductStatus = ProductStatus::DownloadPaused;
            }
        }
    }
    CLOG(LogChannels::kUpdateManager, LogLevels::Info, "Download computing status " << ProductStatusName(mProductStatus)
                                        << " download_has_paused:" << (pausedFlag ? 1 : 0)
                                        << " download_has_complete:" << (completeFlag ? 1 : 0));
}

Installer::DiskFindings Installer::FindInstallerFile() const
{
    ExistenceTests tests;
    DiskFindings findings;
    findings.found = tests.Exists(mInstallerPath);
    findings.confirmed = tests.Exists(ConfirmPath(mInstallerPath));
    return findings;
}

Installer::DiskFindings Installer::FindComponentFiles()
{
    ExistenceTests tests;
    DiskFindings findings;
    for (InstallerComponent& component : mInstallComponents) {
        UpdateComponentStatus(component);
        if (component.status == ProductStatus::UpdateNeeded && tests.Exists(component.path)) {
            findings.found = true;
            findings.confirmed = findings.confirmed && tests.Exists(ConfirmPath(component.path));
            findings.partialSize += FileSizeOrZero(component.path);
        }
    }
    return findings;
}

bool Installer::ConfirmInstallerFile() const
{
    return CheckConfirmFile(mInstallerPath, ConfirmPath(mInstallerPath));
}

bool Installer::ConfirmComponentFiles()
{
    bool complete = true;
    for (InstallerComponent& component : mInstallComponents) {
        if (component.status != ProductStatus::UpdateNeeded) {
            continue;
        }
        if (CheckConfirmFile(component.path, ConfirmPath(component.path))) {
            component.status = ProductStatus::InstallerAvailable;
        } else {
            complete = false;
        }
    }
    return complete;
}

// A partial component download is paused only when no component is in an
// undecided state such as "unknown".
bool Installer::ComponentsArePaused() const
{
    return std::all_of(mInstallComponents.begin(), mInstallComponents.end(),
                       [](const InstallerComponent& inComponent) {
                           return inComponent.status == ProductStatus::InstallerAvailable
                                  || inComponent.status == ProductStatus::UpToDate
                                  || inComponent.status == ProductStatus::UpdateNeeded;
                       });
}

} // namespace Corvane::UpdateManager
