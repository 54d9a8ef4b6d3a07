#include "app/UpdateDriver.h"

#include "common/CLog.h"
#include "common/LogChannels.h"

#include <iostream>
#include <stdexcept>

namespace Corvane::Updater {

using UpdateManager::ProductRecord;
using UpdateManager::ProductStatus;

namespace {

constexpr int kMaxPauseRetries = 5;
constexpr int kRetryPauseMs = 200;

} // namespace

UpdateManager::LocalProductInfo UpdatedProductInfo(const UpdateManager::ProductKey& inKey)
{
    UpdateManager::LocalProductInfo info;
    info.sku = inKey.sku;
    info.type = inKey.type;
    info.name = inKey.sku;
    info.version = "0.0";
    return info;
}

UpdateDriver::UpdateDriver(UpdateManager::UpdateManager& ioManager, const UpdateManager::ProductKey& inKey,
                           UpdateDisplay& ioDisplay)
    : mManager(ioManager), mProductKey(inKey), mDisplay(ioDisplay)
{
}

UpdateDriver::~UpdateDriver()
{
    ReleaseManager();
}

void UpdateDriver::ReleaseManager()
{
    if (mListening) {
        mManager.RemoveListener(this);
        mListening = false;
    }
}

UpdateDriver::StartResult UpdateDriver::Start(const UpdateManager::LocalProductInfo& inInfo)
{
    mPauseRetries = 0;
    mManager.AddProduct(inInfo);
    mManager.AddListener(this);
    mListening = true;

    const ProductRecord* product = FindProduct();
    if (product == nullptr) {
        return StartResult::Abandoned;
    }
    const ProductStatus status = product->Status();
    if (status == ProductStatus::Unknown || status == ProductStatus::Error) {
        return StartResult::Abandoned;
    }
    if (mManager.LaunchDownload(mProductKey, true, "", "")) {
        mDisplay.ShowStatusText("Downloading latest version...");
        return StartResult::Downloading;
    }
    if (product->Status() == ProductStatus::DownloadError) {
        // Refused for its file name: a failed download, which relaunches the product.
        mDisplay.ShowProgress(0.0);
        FailUpdate();
        return StartResult::Failed;
    }
    return StartResult::Abandoned;
}

const ProductRecord* UpdateDriver::FindProduct()
{
    try {
        return &mManager.Product(mProductKey);
    } catch (const std::out_of_range&) {
        return nullptr;
    }
}

void UpdateDriver::ReportMissingProduct()
{
    std::cout << "Error: Product " << mProductKey.sku << " not found" << std::flush;
    FailUpdate();
}

// The outcome comes first: it stands even when the display fails.
void UpdateDriver::FailUpdate()
{
    mFinished = true;
    mRelaunch = true;
    mDisplay.ShowStatusText("Update failed.");
}

void UpdateDriver::EndFailed()
{
    FailUpdate();
    mDisplay.EndRun();
}

void UpdateDriver::ShowInstallFailed()
{
    mDisplay.ShowStatusText("Install failed.");
    mDisplay.ShowInstallFailed();
}

// Once the silent install was handed over, anything but "install complete"
// coming back means the install did not happen. A download error then is a
// file refused right before its run: the update failed as at its download.
// It has come back once the install thread let it go: the status is set
// before, and until then the installer cannot be launched again.
bool UpdateDriver::InstallCameBackUnfinished(ProductStatus inStatus) const
{
    return mInstallLaunched && !InstallerRunning() &&
           (inStatus == ProductStatus::InstallError || inStatus == ProductStatus::Error ||
            inStatus == ProductStatus::InstallerAvailable);
}

void UpdateDriver::OnEvent(const UpdateManager::ProductChangedEvent&)
{
    const ProductRecord* product = FindProduct();
    if (product == nullptr) {
        ReportMissingProduct();
        return;
    }
    const ProductStatus status = product->Status();
    CLOG(LogChannels::kDownload, LogLevels::Info, "ProductChangedEvent caught into UpdaterWindow for product:"
                                          << mProductKey.sku << " status:" << UpdateManager::ProductStatusName(status));
    if (InstallCameBackUnfinished(status)) {
        mDisplay.ShowProgress(0.0);
        ShowInstallFailed();
        return;
    }
    switch (status) {
    case ProductStatus::UpdateNeeded:
    case ProductStatus::DownloadInProgress:
        if (mFinished) {
            break; // a file refused before its run was removed: the update has failed
        }
        mPauseRetries = 0;
        mDisplay.ShowStatusText("Downloading latest version...");
        mDisplay.ShowProgress(product->DownloadProgress());
        break;
    case ProductStatus::DownloadPaused:
    case ProductStatus::DownloadInterrupted:
        RetryDownload(*product);
        break;
    case ProductStatus::DownloadError:
    case ProductStatus::Error:
        mDisplay.ShowProgress(0.0);
        FailUpdate();
        break;
    case ProductStatus::InstallerAvailable:
        LaunchSilentInstall();
        break;
    case ProductStatus::InstallInProgress:
        mDisplay.ShowStatusText("Install in progress...");
        mDisplay.ShowProgress(product->InstallProgress());
        break;
    case ProductStatus::InstallComplete:
        CompleteUpdate();
        break;
    default:
        std::cout << "Update status not handled: " << static_cast<std::uint32_t>(status) << std::flush;
        break;
    }
}

// A paused or interrupted download is resumed; only a retry whose download
// got further than any attempt before resets the count of retries that gave
// nothing. The pause after the restart is counted down by the tick.
void UpdateDriver::RetryDownload(const ProductRecord& inProduct)
{
    const auto reached = inProduct.DownloadReached();
    if (reached > mFurthest) {
        mFurthest = reached;
        mPauseRetries = 0;
    }
    if (mPauseRetries++ >= kMaxPauseRetries) {
        mDisplay.ShowProgress(0.0);
        FailUpdate();
        return;
    }
    mManager.LaunchDownload(mProductKey, false, "", "");
    mPauseTicks = kRetryPauseMs / kTickIntervalMs;
}

void UpdateDriver::LaunchSilentInstall()
{
    if (mInstallLaunched) {
        return;
    }
    mInstallLaunched = true;
    mManager.LaunchInstall(mProductKey, true, "", "", "");
    mDisplay.ShowStatusText("Install in progress...");
    mDisplay.ShowProgress(-1.0);
}

void UpdateDriver::CompleteUpdate()
{
    mManager.CancelDownload(mProductKey);
    mUpdateSucceeded = true; // before the relaunch: see Relaunch()
    mRelaunch = true;
    mFinished = true;
    mDisplay.EndRun();
}

void UpdateDriver::FollowProgress(const ProductRecord& inProduct)
{
    const ProductStatus status = inProduct.Status();
    if (InstallCameBackUnfinished(status)) {
        ShowInstallFailed();
    } else if (status == ProductStatus::DownloadInProgress) {
        mDisplay.ShowProgress(inProduct.DownloadProgress());
    } else if (status == ProductStatus::InstallInProgress) {
        const double progress = inProduct.InstallProgress();
        if (progress >= 0.0) {
            mDisplay.ShowProgress(progress);
        }
    } else if (status == ProductStatus::DownloadError || status == ProductStatus::Error) {
        mFinished = true;
        mRelaunch = true;
    }
}

void UpdateDriver::Tick()
{
    if (mPauseTicks > 0) {
        --mPauseTicks;
        return;
    }
    mManager.UpdateProductStates();
    mManager.ProcessFinishedInstalls();
    if (const ProductRecord* product = FindProduct()) {
        FollowProgress(*product);
    } else {
        ReportMissingProduct();
    }
    if (mFinished) {
        mDisplay.EndRun();
    }
}

void UpdateDriver::LaunchInstaller()
{
    // The failed install may still wait in the install thread's finished
    // queue, where the manager does not launch it again: take it back first.
    mManager.ProcessFinishedInstalls();
    mManager.RefreshProduct(mProductKey);
    if (mManager.LaunchInstall(mProductKey, false, "", "", "")) {
        mDisplay.YieldToInstaller();
    }
}

} // namespace Corvane::Updater
