#pragma once

#include <Corvane/UpdateManager/ProductRecord.h>
#include <Corvane/UpdateManager/UpdateManager.h>

#include <string>

namespace Corvane::Ctl {

// Drives one product's update through the manager as the updater's window
// does: the download launched with restart, a paused or interrupted one
// restarted (failing after five restarts that got no further), then the
// silent install (the engine retries a failed one with the installer's own
// interface), whose outcome is the manager's InstallFinishedEvent. The
// manager is borrowed; everything runs on its owner thread, Follow after each
// periodic pair.
class ProductUpdate
{
public:
    enum class Outcome { Running, UpToDate, Failed };

    ProductUpdate(UpdateManager::UpdateManager& ioManager, const UpdateManager::ProductRecord& inProduct);

    // Launches the download; false (Failed) when the manager refused it.
    bool Start();
    // Acts on the product's status after a periodic pass.
    void Follow();
    // The install thread handed the installer back: the engine's verdict.
    void InstallFinished(bool inSucceeded);
    // Stops a download under way: the run was interrupted. An install
    // already handed over is left to end; Follow still takes its outcome.
    void Interrupt();

    const UpdateManager::ProductRecord& Product() const { return mProduct; }
    // The version the scan found before the update.
    const std::string& InstalledBefore() const { return mInstalledBefore; }
    Outcome Result() const { return mOutcome; }
    const std::string& Error() const { return mError; }

private:
    void Fail(const std::string& inError);
    void Restart();
    void Install();

    UpdateManager::UpdateManager& mManager;
    const UpdateManager::ProductRecord& mProduct;
    const UpdateManager::ProductKey mKey;
    const std::string mInstalledBefore;
    Outcome mOutcome = Outcome::Running;
    std::string mError;
    bool mInstallLaunched = false;
    // Restarts since the download last got further than any attempt before.
    int mRestarts = 0;
    UpdateManager::ProductRecord::DownloadMark mFurthest{-1, -1};
    // Passes left of the pause after a restart.
    int mPausePasses = 0;
};

} // namespace Corvane::Ctl
