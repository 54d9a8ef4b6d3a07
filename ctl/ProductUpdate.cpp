#include "ctl/ProductUpdate.h"

#include <boost/algorithm/string/trim.hpp>

#include <algorithm>

namespace Corvane::Ctl {

namespace {

using UpdateManager::ProductStatus;

constexpr int kMaxRestarts = 5;
constexpr int kRestartPausePasses = 4; // 200 ms at one pass every 50 ms

// The install thread's error text on one line.
std::string OneLine(std::string inText)
{
    std::replace(inText.begin(), inText.end(), '\n', ' ');
    boost::algorithm::trim(inText);
    return inText;
}

} // namespace

ProductUpdate::ProductUpdate(UpdateManager::UpdateManager& ioManager, const UpdateManager::ProductRecord& inProduct)
    : mManager(ioManager), mProduct(inProduct), mKey(inProduct.Key()), mInstalledBefore(inProduct.mLocalInfo.version)
{
}

bool ProductUpdate::Start()
{
    if (mProduct.Status() == ProductStatus::InstallerAvailable) {
        Install(); // downloaded before, and checked again by the install
        return true;
    }
    if (!mManager.LaunchDownload(mKey, true)) {
        Fail("the download could not start (" + std::string(ProductStatusName(mProduct.Status())) + ")");
        return false;
    }
    return true;
}

void ProductUpdate::Fail(const std::string& inError)
{
    mOutcome = Outcome::Failed;
    mError = inError;
}

void ProductUpdate::Interrupt()
{
    if (!mInstallLaunched && mOutcome == Outcome::Running) {
        mManager.StopDownload(mKey);
        Fail("interrupted");
    }
}

void ProductUpdate::Restart()
{
    const auto reached = mProduct.DownloadReached();
    if (reached > mFurthest) {
        mFurthest = reached;
        mRestarts = 0;
    }
    if (mRestarts++ >= kMaxRestarts) {
        Fail("the download stopped getting further");
        return;
    }
    mManager.LaunchDownload(mKey, false);
    mPausePasses = kRestartPausePasses;
}

void ProductUpdate::Install()
{
    mInstallLaunched = true;
    if (!mManager.LaunchInstall(mKey, true)) {
        Fail("the install could not start");
    }
}

void ProductUpdate::InstallFinished(bool inSucceeded)
{
    if (!mInstallLaunched || mOutcome != Outcome::Running) {
        return;
    }
    if (!inSucceeded) {
        const std::string error = mProduct.InstallError();
        Fail(error.empty() ? "install failed (" + std::string(ProductStatusName(mProduct.Status())) + ")"
                           : OneLine(error));
        return;
    }
    mManager.CancelDownload(mKey); // removes the installer from the Downloads folder
    mOutcome = Outcome::UpToDate;
}

void ProductUpdate::Follow()
{
    if (mOutcome != Outcome::Running) {
        return;
    }
    if (mPausePasses > 0) {
        --mPausePasses;
        return;
    }
    switch (mProduct.Status()) {
    case ProductStatus::DownloadPaused:
    case ProductStatus::DownloadInterrupted:
        Restart();
        break;
    case ProductStatus::DownloadError:
        Fail("download error");
        break;
    case ProductStatus::Error:
        if (!mInstallLaunched) { // else the install's verdict comes
            Fail(ProductStatusName(ProductStatus::Error));
        }
        break;
    case ProductStatus::InstallerAvailable:
        if (!mInstallLaunched) {
            Install();
        }
        break;
    default:
        break; // under way
    }
}

} // namespace Corvane::Ctl
