#include "app/UpdaterWindow.h"

#include "app/UpdaterSettings.h"
#include "common/CLog.h"
#include "platform/PromptOwnerWindow.h"

#include <cstdlib>
#include <iostream>

namespace Corvane::Updater {

using UpdateManager::ProductDescription;
using UpdateManager::ProductStatus;

namespace {

constexpr int kMaxPauseRetries = 5;
constexpr int kTimerIntervalMs = 50;
constexpr int kRetryPauseMs = 200;
constexpr int kWidth = 500;
constexpr int kHeight = 120;

[[noreturn]] void EndProcess()
{
    std::cout.flush();
    std::_Exit(1);
}

// How far a download has got: the component being fetched (-1 for a single
// file), then the bytes reached in its file.
UpdaterWindow::DownloadMark ReachedBy(const UpdateManager::BackgroundDownloader& inDownloader)
{
    return {inDownloader.mCurrentIndex, inDownloader.mSize};
}

std::string ServerOrDefault(const std::string& inServer)
{
    return inServer.empty() ? std::string(kDefaultServerUrl) : inServer;
}

} // namespace

UpdaterWindow::SecondaryWindow::SecondaryWindow()
    : DocumentWindow("Log window", juce::Colour(0xffffffff), DocumentWindow::allButtons, true)
{
}

void UpdaterWindow::SecondaryWindow::closeButtonPressed()
{
    setVisible(false);
}

UpdaterWindow::UpdaterWindow(const std::string& inSku, const std::string& inServer, const std::string& inAffinity)
    : DocumentWindow("Auto Update", juce::Colour(0xffd3d3d3), DocumentWindow::closeButton, true)
    , mPanel("main", [this] { LaunchInstaller(); }, [this] { closeButtonPressed(); })
    , mManager("", ServerOrDefault(inServer), {})
    , mProductKey{inSku, UpdateManager::kDefaultProductType}
{
    if (!inAffinity.empty()) {
        mManager.mRequestHeaders = {{kAffinityHeader, inAffinity}};
    }
}

UpdaterWindow::~UpdaterWindow()
{
    Stop();
    clearContentComponent();
}

void UpdaterWindow::Stop()
{
    Platform::SetPromptOwnerWindow(nullptr);
    stopTimer();
    mManager.RemoveListener(this);
}

void UpdaterWindow::closeButtonPressed()
{
    juce::JUCEApplication::quit();
}

void UpdaterWindow::Start()
{
    mPanel.setBounds(0, 0, kWidth, kHeight);
    setBackgroundColour(juce::Colour(0xfff7f7f7));
    mPauseRetries = 0;

    UpdateManager::LocalProductInfo info;
    info.sku = mProductKey.sku;
    info.type = UpdateManager::kDefaultProductType;
    info.name = mProductKey.sku;
    info.version = "0.0";
    mManager.AddProduct(info);
    mManager.AddListener(this);

    ProductDescription* product = FindProduct();
    if (product == nullptr) {
        EndProcess();
    }
    const ProductStatus status = product->Status();
    if (status == ProductStatus::Unknown || status == ProductStatus::Error) {
        EndProcess();
    }
    if (mManager.LaunchDownload(mProductKey, true, "", "")) {
        SetStatusText("Downloading latest version...");
    } else if (product->Status() == ProductStatus::DownloadError) {
        // Refused for its file name: a failed download, which relaunches the product.
        mPanel.SetProgress(0.0);
        FailUpdate();
    } else {
        EndProcess();
    }
    ShowWindow();
    startTimer(kTimerIntervalMs);
}

void UpdaterWindow::ShowWindow()
{
    setUsingNativeTitleBar(false);
    setTitleBarHeight(46);
    if (juce::Button* close = getCloseButton()) {
        close->setLookAndFeel(&juce::Desktop::getInstance().getDefaultLookAndFeel());
    }
    centreWithSize(kWidth, kHeight);
    setTitleBarTextCentred(true);
    // Set before the window is mapped: on X11 a window made always on top
    // later is destroyed and made again, and a content set later resizes it.
    setAlwaysOnTop(true);
    setContentNonOwned(&mPanel, true);
    setVisible(true);
    toFront(true);
    // The elevation prompt of an installer belongs to this window.
    Platform::SetPromptOwnerWindow(getWindowHandle());
}

ProductDescription* UpdaterWindow::FindProduct()
{
    try {
        return &mManager.GetProduct(mProductKey);
    } catch (const std::out_of_range&) {
        return nullptr;
    }
}

void UpdaterWindow::SetStatusText(const juce::String& inText)
{
    mPanel.mMessageLabel.setText(inText, juce::sendNotificationAsync);
}

void UpdaterWindow::FailUpdate()
{
    SetStatusText("Update failed.");
    mFinished = true;
    mRelaunch = true;
}

void UpdaterWindow::ShowInstallFailed()
{
    SetStatusText("Install failed.");
    mPanel.mProgressBar.setVisible(false);
    mPanel.mLaunchInstallerButton.setVisible(true);
    mPanel.mQuitButton.setVisible(true);
}

// Once the silent install was handed over, anything but "install complete"
// coming back means the install did not happen.
bool UpdaterWindow::InstallCameBackUnfinished(ProductStatus inStatus) const
{
    return mInstallLaunched && (inStatus == ProductStatus::InstallError || inStatus == ProductStatus::Error ||
                                inStatus == ProductStatus::DownloadError ||
                                inStatus == ProductStatus::InstallerAvailable);
}

void UpdaterWindow::OnEvent(const UpdateManager::ProductChangedEvent&)
{
    ProductDescription* product = FindProduct();
    if (product == nullptr) {
        std::cout << "Error: Product " << mProductKey.sku << " not found" << std::flush;
        FailUpdate();
        return;
    }
    const ProductStatus status = product->Status();
    CLOG("download", LogLevels::Info, "ProductChangedEvent caught into UpdaterWindow for product:"
                                          << mProductKey.sku << " status:" << UpdateManager::ProductStatusName(status));
    if (InstallCameBackUnfinished(status)) {
        mPanel.SetProgress(0.0);
        ShowInstallFailed();
        return;
    }
    switch (status) {
    case ProductStatus::UpdateNeeded:
    case ProductStatus::DownloadInProgress:
        mPauseRetries = 0;
        SetStatusText("Downloading latest version...");
        mPanel.SetProgress(product->mDownloader->GetOverallProgress());
        break;
    case ProductStatus::DownloadPaused:
    case ProductStatus::DownloadInterrupted:
        RetryDownload(*product);
        break;
    case ProductStatus::DownloadError:
    case ProductStatus::Error:
        mPanel.SetProgress(0.0);
        FailUpdate();
        break;
    case ProductStatus::InstallerAvailable:
        LaunchSilentInstall();
        break;
    case ProductStatus::InstallInProgress:
        SetStatusText("Install in progress...");
        mPanel.SetProgress(product->mInstaller.mInstallProgress.load());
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
// nothing. The pause after the restart is counted down by the timer.
void UpdaterWindow::RetryDownload(ProductDescription& ioProduct)
{
    const DownloadMark reached = ReachedBy(*ioProduct.mDownloader);
    if (reached > mFurthest) {
        mFurthest = reached;
        mPauseRetries = 0;
    }
    if (mPauseRetries++ >= kMaxPauseRetries) {
        mPanel.SetProgress(0.0);
        FailUpdate();
        return;
    }
    mManager.LaunchDownload(mProductKey, false, "", "");
    mPauseTicks = kRetryPauseMs / kTimerIntervalMs;
}

void UpdaterWindow::LaunchSilentInstall()
{
    if (mInstallLaunched) {
        return;
    }
    mInstallLaunched = true;
    mManager.LaunchInstall(mProductKey, true, "", "", "");
    SetStatusText("Install in progress...");
    mPanel.SetProgress(-1.0);
}

void UpdaterWindow::CompleteUpdate()
{
    mManager.CancelDownload(mProductKey);
    mRelaunch = true;
    mUpdateSucceeded = true;
    mFinished = true;
    closeButtonPressed();
}

void UpdaterWindow::timerCallback()
{
    // JUCE paints what changed at the display's next vertical blank; where the
    // system cannot report one (Wine), the window would never be painted again.
    if (juce::ComponentPeer* peer = getPeer()) {
        peer->performAnyPendingRepaintsNow();
    }
    if (mPauseTicks > 0) {
        --mPauseTicks;
        return;
    }
    mManager.UpdateProductStates();
    mManager.ProcessFinishedInstalls();
    ProductDescription* product = FindProduct();
    if (product == nullptr) {
        std::cout << "Error: Product " << mProductKey.sku << " not found" << std::flush;
        FailUpdate();
    } else {
        const ProductStatus status = product->Status();
        if (InstallCameBackUnfinished(status)) {
            ShowInstallFailed();
        } else if (status == ProductStatus::DownloadInProgress) {
            mPanel.SetProgress(product->mDownloader->GetOverallProgress());
        } else if (status == ProductStatus::InstallInProgress) {
            const double progress = product->mInstaller.mInstallProgress;
            if (progress >= 0.0) {
                mPanel.SetProgress(progress);
            }
        } else if (status == ProductStatus::DownloadError || status == ProductStatus::Error) {
            mFinished = true;
            mRelaunch = true;
        }
    }
    if (mFinished) {
        closeButtonPressed();
    }
}

void UpdaterWindow::LaunchInstaller()
{
    mManager.RefreshProduct(mProductKey);
    if (mManager.LaunchInstall(mProductKey, false, "", "", "")) {
        setAlwaysOnTop(false);
    }
}

} // namespace Corvane::Updater
