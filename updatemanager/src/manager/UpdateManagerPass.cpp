// The periodic pass: downloads and installs observed and moved on.
#include "Corvane/UpdateManager/UpdateManager.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "updatemanager/src/install/ConfirmFile.h"
#include "updatemanager/src/manager/ProductDescription.h"
#include "updatemanager/src/trust/AnswerTrust.h"
#include "updatemanager/src/install/InstallThread.h"

namespace fs = boost::filesystem;

namespace Corvane::UpdateManager {

namespace {


// Lets WriteConfirmFiles read result lists that may be shorter than expected: a missing entry
// becomes an empty text instead of a read past the end.
std::string TextAt(const std::vector<std::string>& inTexts, std::size_t inIndex)
{
    return inIndex < inTexts.size() ? inTexts[inIndex] : std::string();
}

// "install complete" may already have been turned into "up-to-date" (the
// owner cancels the download when it sees it); the refresh after it then
// computes from the versions again, which still name the old release.
bool InstalledBy(ProductStatus inOutcome)
{
    return inOutcome == ProductStatus::InstallComplete || inOutcome == ProductStatus::UpToDate;
}

} // namespace

// Takes one step per product, chosen by the status it had at the start, and tells listeners when
// the status differs afterwards. It has to be called repeatedly: a product in InstallerStart is
// handed over in one call, and the end of its install is seen in a later one.
void UpdateManager::UpdateProductStates()
{
    for (auto& [key, product] : mProducts) {
        SelectUninstaller(product.mLocalInfo);
        const ProductStatus oldStatus = product.Status();
        // Waiting products have no step here, so their status has to be changed from elsewhere.
        if (oldStatus == ProductStatus::WaitingForOtherDownloads) {
            continue;
        }
        UpdateProductState(key, product, oldStatus);
        const ProductStatus newStatus = product.Status();
        if (newStatus != oldStatus) {
            CLOG(LogChannels::kUpdateManager, LogLevels::Info, "State for product " << key.sku << " (" << key.type << ") switch from "
                                                << ProductStatusName(oldStatus) << " to "
                                                << ProductStatusName(newStatus));
            Notify(ProductChangedEvent{key});
        }
    }
}

void UpdateManager::UpdateProductState(const ProductKey& inKey, ProductDescription& ioProduct,
                                       ProductStatus inOldStatus)
{
    Installer& installer = ioProduct.mInstaller;
    switch (inOldStatus) {
    case ProductStatus::DownloadInProgress:
        UpdateDownloadState(inKey, ioProduct);
        break;
    case ProductStatus::DownloadPaused:
    case ProductStatus::DownloadInterrupted:
    case ProductStatus::InstallerAvailable:
        installer.ComputeStatus(ioProduct.mLocalInfo.version, ioProduct.mLatestVersion);
        break;
    case ProductStatus::InstallerStart:
        HandOver(ioProduct, ProductStatus::InstallInProgress);
        break;
    case ProductStatus::UninstallerStart:
        HandOver(ioProduct, ProductStatus::UninstallInProgress);
        break;
    case ProductStatus::InstallComplete:
    case ProductStatus::UninstallComplete:
        // Told once the install thread has let go of the installer, so that
        // the listener may act on it (cancel the download, delete its files).
        if (!IsWithInstallThread(installer)) {
            // Sent on each pass while the status stays complete, not just once, so a listener must
            // cope with repeats.
            Notify(ProductChangedEvent{inKey});
        }
        break;
    default:
        break;
    }
}

void UpdateManager::UpdateDownloadState(const ProductKey& inKey, ProductDescription& ioProduct)
{
    Installer& installer = ioProduct.mInstaller;
    const BackgroundDownloader& downloader = *ioProduct.mDownloader;
    // Loaded once, so that the whole step acts on one value even if the download moves on
    // meanwhile. A product in DownloadInProgress must have its mDownloader set, as it is
    // dereferenced unchecked above.
    switch (downloader.mStatus.load()) {
    case BackgroundDownloader::kRunning:
        Notify(DownloadProgressEvent{inKey, downloader.GetOverallProgress(), false, false});
        break;
    case BackgroundDownloader::kInterrupted:
        // The status is set before the event, so a listener that looks the product up already
        // finds it interrupted. The event's last two flags mark a finished and an interrupted
        // download.
        installer.SetStatus(ProductStatus::DownloadInterrupted);
        Notify(DownloadProgressEvent{inKey, downloader.GetOverallProgress(), false, true});
        break;
    case BackgroundDownloader::kPaused:
        installer.SetStatus(ProductStatus::DownloadPaused);
        Notify(DownloadProgressEvent{inKey, downloader.GetOverallProgress(), false, false});
        break;
    case BackgroundDownloader::kComplete:
        // Without its confirm file a download is never trusted: it failed.
        if (!WriteConfirmFiles(ioProduct)) {
            CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Download for " << inKey.sku << " failed: its confirm file could not "
                                                 "be written");
            installer.SetStatus(ProductStatus::DownloadError);
            break;
        }
        installer.SetStatus(ProductStatus::InstallerAvailable);
        Notify(DownloadProgressEvent{inKey, 100.0, true, false});
        // The server may have named another release during the download, while RefreshInstaller
        // kept the old URL for it. With the status now InstallerAvailable, the refresh can switch
        // to the new one.
        if (ioProduct.mPermalink != installer.mInstallerUrl) {
            RefreshProduct(inKey);
        }
        break;
    case BackgroundDownloader::kFailed:
        // No progress event goes out here; the failure is told by the ProductChangedEvent that
        // UpdateProductStates sends for the changed status.
        installer.SetStatus(ProductStatus::DownloadError);
        break;
    default:
        break;
    }
}

// The status is the install thread's command, so it is set before the push.
void UpdateManager::HandOver(ProductDescription& ioProduct, ProductStatus inInProgress)
{
    Installer& installer = ioProduct.mInstaller;
    installer.SetStatus(inInProgress);
    if (InstallThread::Instance().Push(&installer)) {
        // The command is kept because the final status need not reveal it: a failed uninstall ends
        // in an error just as an install can. If Push refuses, nothing is recorded and the status
        // is computed anew, so the product does not stay in progress.
        mHandedOver[&installer] = inInProgress;
    } else {
        installer.ComputeStatus(ioProduct.mLocalInfo.version, ioProduct.mLatestVersion);
    }
}

bool UpdateManager::WriteConfirmFiles(ProductDescription& ioProduct) const
{
    Installer& installer = ioProduct.mInstaller;
    const BackgroundDownloader& downloader = *ioProduct.mDownloader;
    if (!installer.InstallsComponents()) {
        return WriteConfirmFile(installer, downloader.mComputedChecksum, downloader.mExtension, fs::path());
    }
    std::size_t index = 0;
    for (InstallerComponent& component : installer.mInstallComponents) {
        // The downloader's results cover only the components in UpdateNeeded, so index counts
        // those and not the position in the list. With statuses up-to-date, needed, needed, the
        // second component takes result 0 and the third result 1; the requests must keep the
        // component order.
        if (component.status != ProductStatus::UpdateNeeded) {
            continue;
        }
        const std::string destination =
            index < downloader.mRequests.size() ? downloader.mRequests[index].mDestination : std::string();
        if (!WriteConfirmFile(installer, TextAt(downloader.mComputedChecksums, index),
                              TextAt(downloader.mExtensions, index), fs::path(destination))) {
            return false;
        }
        component.status = ProductStatus::InstallerAvailable;
        ++index;
    }
    return true;
}

void UpdateManager::ProcessFinishedInstalls()
{
    while (Installer* installer = InstallThread::Instance().PopFinished()) {
        const auto handed = mHandedOver.find(installer);
        const bool uninstall = handed != mHandedOver.end() && handed->second == ProductStatus::UninstallInProgress;
        if (handed != mHandedOver.end()) {
            // Erased before the processing, because RefreshInstaller skips an installer that still
            // counts as being with the install thread.
            mHandedOver.erase(handed);
        }
        if (!ProcessFinishedInstall(*installer, uninstall)) {
            return;
        }
    }
}

// Only an install under a signed answer moves the floor.
void UpdateManager::NoteInstalled(const Installer& inInstaller) const
{
    const ProductStatus outcome = inInstaller.Status();
    const auto found = mProducts.find(inInstaller.mKey);
    // UninstallComplete is not among the outcomes of InstalledBy, so a completed uninstall leaves
    // here too. The destructor also calls this, for installs that ended by shutdown.
    if (found == mProducts.end() || !found->second.mManifest || !InstalledBy(outcome)) {
        return;
    }
    mTrust.NoteInstalled(inInstaller.mKey.type, inInstaller.mKey.sku, found->second.mManifest->version);
}

// An uninstall is told as one whatever its outcome: a failed uninstaller
// ends in "error", and its event says it failed.
bool UpdateManager::ProcessFinishedInstall(Installer& ioInstaller, bool inUninstall)
{
    // Taken now, because RefreshProduct below may compute the installer's status anew.
    const ProductStatus outcome = ioInstaller.Status();
    const bool uninstalled = inUninstall && outcome == ProductStatus::UninstallComplete;
    const bool installed = InstalledBy(outcome);
    const ProductKey key = ioInstaller.mKey;
    auto found = mProducts.find(key);
    if (found == mProducts.end()) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error,
             " Could not find product information for " << key.sku << " to process completed installer");
        return false;
    }
    CLOG(LogChannels::kUpdateManager, LogLevels::Notice, (inUninstall ? "Uninstallation of" : "Installation of ")
                                          << found->second.mLocalInfo.name
                                          << (inUninstall ? ioInstaller.mUninstallerPath.string() : std::string())
                                          << " complete with status " << ProductStatusName(outcome));
    // Must come before RefreshProduct: the refresh can ask the server again, and ReadEntry may
    // then replace or drop the manifest whose version is recorded here.
    NoteInstalled(ioInstaller);
    Notify(ProductChangedEvent{key});
    // Nothing is installed any more; the refresh scans again instead a
    // product that the definition file lists.
    if (uninstalled) {
        // Set before the refresh, which takes the stored local data for a product without a finder
        // set and would otherwise compute with the removed version.
        found->second.mLocalInfo.version = kNotInstalled;
    }
    RefreshProduct(key);
    // Looked up again, since the refresh and the listeners ran in between and the record may be
    // gone.
    found = mProducts.find(key);
    if (found == mProducts.end()) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Product '" << key.sku << "' disapeared after install.");
        Notify(InstallFinishedEvent{key, false, inUninstall});
        return true;
    }
    const ProductStatus status = found->second.Status();
    // An uninstall that ended in UninstallComplete still counts as failed if the refreshed status
    // is UpToDate. An install that ended in InstallComplete counts as a success even if the
    // refresh, working from the old version, gives another status.
    const bool succeeded = inUninstall ? uninstalled && status != ProductStatus::UpToDate
                                       : status == ProductStatus::UpToDate || installed;
    Notify(InstallFinishedEvent{key, succeeded, inUninstall});
    CLOG(LogChannels::kUpdateManager, LogLevels::Notice, "Install of product '" << key.type << "/" << key.sku << "' "
                                          << (succeeded ? "succeeded" : "failed or was cancelled")
                                          << " with new status " << ProductStatusName(status));
    return true;
}

} // namespace Corvane::UpdateManager
