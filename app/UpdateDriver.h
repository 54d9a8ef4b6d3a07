#pragma once

#include "app/UpdateDisplay.h"
#include "Corvane/UpdateManager/IEventListener.h"
#include "Corvane/UpdateManager/ProductChangedEvent.h"
#include "Corvane/UpdateManager/UpdateManager.h"

#include <atomic>

namespace Corvane::Updater {

// Drives one product's update: starts the download, follows the product's
// status through events and a periodic tick, resumes paused downloads, starts
// the silent install, and decides the outcome (relaunch, with or without the
// flag). It shows everything through an UpdateDisplay and knows no GUI.
//
// Threading: Start, Tick, LaunchInstaller, ReleaseManager and the events (which
// the manager raises inside them) come on one thread, the manager's (the
// engine's thread in the program, see UpdateEngine). The outcome accessors may
// be read from any thread. The manager and the display are borrowed; the
// manager must outlive the driver unless ReleaseManager was called.

// The product as the updater registers it: the sku, type "soft", version "0.0".
UpdateManager::LocalProductInfo UpdatedProductInfo(const UpdateManager::ProductKey& inKey);

class UpdateDriver : public IEventListener<UpdateManager::ProductChangedEvent>
{
public:
    // How often Tick is expected, in milliseconds.
    static constexpr int kTickIntervalMs = 50;

    enum class StartResult {
        Downloading, // the download runs; tick until the display is told to end the run
        Failed,      // the update failed at once ("Update failed."); the next tick ends the run
        Abandoned,   // the product cannot be updated at all: exit code 1, no window
    };

    UpdateDriver(UpdateManager::UpdateManager& ioManager, const UpdateManager::ProductKey& inKey,
                 UpdateDisplay& ioDisplay);
    ~UpdateDriver() override;
    UpdateDriver(const UpdateDriver&) = delete;
    UpdateDriver& operator=(const UpdateDriver&) = delete;

    // Registers the product (asking the server) and starts its download.
    StartResult Start(const UpdateManager::LocalProductInfo& inInfo);
    // The periodic pass: runs the manager's work, follows progress, ends a finished run.
    void Tick();
    // The user's "Launch Installer": runs the installer with its own interface.
    void LaunchInstaller();
    void OnEvent(const UpdateManager::ProductChangedEvent& inEvent) override;
    // Ends the run as a failed update ("Update failed.", relaunched with the
    // flag): for an error that left the driver's thread by an exception.
    void EndFailed();
    // Stops listening to the manager, which may then end before the driver.
    // Only the accessors may be called afterwards.
    void ReleaseManager();

    const UpdateManager::ProductKey& Key() const { return mProductKey; }
    bool Finished() const { return mFinished; }
    bool InstallLaunched() const { return mInstallLaunched; }
    // The install thread holds the product's installer (from its hand-over
    // until its command has run): the product must not start before.
    static bool InstallerRunning() { return UpdateManager::UpdateManager::InstallerRunning(); }
    // Read at shutdown: relaunch the product, and whether the update completed
    // (no "--disable-auto-update" then). Read Relaunch first: a success is
    // stored before the relaunch it calls for.
    bool Relaunch() const { return mRelaunch; }
    bool UpdateSucceeded() const { return mUpdateSucceeded; }

private:
    const UpdateManager::ProductRecord* FindProduct();
    void ReportMissingProduct();
    void FailUpdate();
    void ShowInstallFailed();
    void RetryDownload(const UpdateManager::ProductRecord& inProduct);
    void LaunchSilentInstall();
    void CompleteUpdate();
    void FollowProgress(const UpdateManager::ProductRecord& inProduct);
    bool InstallCameBackUnfinished(UpdateManager::ProductStatus inStatus) const;

    UpdateManager::UpdateManager& mManager;
    const UpdateManager::ProductKey mProductKey;
    UpdateDisplay& mDisplay;
    bool mListening = false;
    // The outcome: written by the driver's thread, read by any.
    std::atomic<bool> mFinished{false};
    std::atomic<bool> mRelaunch{false};
    std::atomic<bool> mUpdateSucceeded{false};
    std::atomic<bool> mInstallLaunched{false};
    // Download restarts after a pause or interruption since the last progress.
    int mPauseRetries = 0;
    // The furthest point any attempt of this download has reached, compared
    // in order: component index, bytes.
    UpdateManager::ProductRecord::DownloadMark mFurthest{-1, -1};
    // Ticks left of the pause after a restart; the tick's work waits.
    int mPauseTicks = 0;
};

} // namespace Corvane::Updater
