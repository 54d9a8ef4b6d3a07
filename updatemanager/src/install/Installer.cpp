#include "updatemanager/src/install/Installer.h"

#include "common/CLog.h"
#include "updatemanager/src/net/HttpText.h"
#include "common/LogChannels.h"
#include "Corvane/UpdateManager/LocalProductInfo.h"

#include <algorithm>

namespace Corvane::UpdateManager {

namespace {


bool EndsWithZip(const std::string& inUrl)
{
    return inUrl.size() >= 4 && inUrl.compare(inUrl.size() - 4, 4, ".zip") == 0;
}

} // namespace

Installer::Installer(const Installer& inOther)
{
    *this = inOther;
}

Installer& Installer::operator=(const Installer& inOther)
{
    if (this == &inOther) {
        return *this;
    }
    mInitialized = inOther.mInitialized;
    mKey = inOther.mKey;
    mInstallerUrl = inOther.mInstallerUrl;
    mInstallerChecksum = inOther.mInstallerChecksum;
    mInstallerSha256 = inOther.mInstallerSha256;
    mInstallerPath = inOther.mInstallerPath;
    mUninstallerPath = inOther.mUninstallerPath;
    mDownloadedSize = inOther.mDownloadedSize;
    mProductStatus = inOther.mProductStatus.load();
    mErrorText = inOther.mErrorText;
    mSilent = inOther.mSilent;
    mBusy = inOther.mBusy.load();
    mArguments = inOther.mArguments;
    mUnpackFolder = inOther.mUnpackFolder;
    mInstallProgress = inOther.mInstallProgress.load();
    mInstallComponents = inOther.mInstallComponents;
    mComponentKind = inOther.mComponentKind;
    mHandledHashes = inOther.mHandledHashes;
    mPatchChosen = inOther.mPatchChosen;
    mStartProgram = inOther.mStartProgram;
    mStartUninstaller = inOther.mStartUninstaller;
    return *this;
}

void Installer::AddComponent(const std::string& inUrl, const std::string& inChecksum,
                             const boost::filesystem::path& inPath, const std::string& inInstalledHash,
                             const std::string& inHash, bool inInfoFound, const std::string& inKind,
                             const std::string& inName, const std::string& inVersion)
{
    InstallerComponent component;
    component.url = inUrl;
    component.checksum = inChecksum;
    component.path = inPath;
    component.installedHash = inInstalledHash;
    component.hash = inHash;
    component.infoFound = inInfoFound;
    component.kind = inKind;
    component.name = inName;
    component.version = inVersion;
    UpdateComponentStatus(component);
    mInstallComponents.push_back(std::move(component));
}

void Installer::UpdateComponentStatus(InstallerComponent& ioComponent) const
{
    const bool handledElsewhere =
        std::find(mHandledHashes.begin(), mHandledHashes.end(), ioComponent.hash) != mHandledHashes.end();
    if (ioComponent.installedHash == ioComponent.hash || handledElsewhere) {
        ioComponent.status = ProductStatus::UpToDate;
    } else if (!ioComponent.url.empty() && !ioComponent.path.empty()) {
        ioComponent.status = ProductStatus::UpdateNeeded;
    } else {
        ioComponent.status = ProductStatus::Unknown;
    }
}

bool Installer::ComponentsArePending() const
{
    return std::all_of(mInstallComponents.begin(), mInstallComponents.end(),
                       [](const InstallerComponent& inComponent) {
                           return (inComponent.status == ProductStatus::UpdateNeeded
                                   || inComponent.status == ProductStatus::InstallerAvailable)
                                  && inComponent.hash != "unused";
                       });
}

bool Installer::IsPatchInstall() const
{
    if (mKey.type != kDefaultProductType) {
        return false;
    }
    const bool allPending = ComponentsArePending();
    const auto hasEmptyUrl = [](const InstallerComponent& inComponent) { return inComponent.url.empty(); };
    if (std::any_of(mInstallComponents.begin(), mInstallComponents.end(), hasEmptyUrl)) {
        CLOG(LogChannels::kInstall, LogLevels::Error, "Some of the components have empty download URL");
        return false;
    }
    if (mInstallComponents.empty()) {
        return false;
    }
    if (EndsWithZip(mInstallerUrl)) {
        CLOG(LogChannels::kInstall, LogLevels::Notice, "Force patch install for zip " << RedactUserInfo(mInstallerUrl));
        return true;
    }
    const auto isForced = [](const InstallerComponent& inComponent) { return inComponent.hash == "force"; };
    if (std::any_of(mInstallComponents.begin(), mInstallComponents.end(), isForced)) {
        if (mSilent) {
            CLOG(LogChannels::kInstall, LogLevels::Notice, "Force patch install in silent mode for product " << mKey.sku);
            return true;
        }
        return false;
    }
    return mSilent && !allPending;
}

bool Installer::InstallsComponents() const
{
    return mPatchChosen ? *mPatchChosen : IsPatchInstall();
}

} // namespace Corvane::UpdateManager
