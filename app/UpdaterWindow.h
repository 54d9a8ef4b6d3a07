#pragma once

#include "app/UpdaterPanel.h"
#include "common/IEventListener.h"
#include "updatemanager/src/manager/ProductChangedEvent.h"
#include "updatemanager/src/manager/UpdateManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>
#include <utility>

namespace Corvane::Updater {

// The updater's window and the driver of one product's update: it starts the
// download, follows the product through events and a 50 ms timer, launches the
// silent install, shows the status, and decides whether and how the product
// is relaunched. Everything here, fields included, belongs to the message
// thread; the download and install threads are seen only through the manager.
class UpdaterWindow : public juce::DocumentWindow,
                      public IEventListener<UpdateManager::ProductChangedEvent>,
                      public juce::Timer
{
public:
    // A second top-level window that is never shown; closing only hides it.
    class SecondaryWindow : public juce::DocumentWindow
    {
    public:
        SecondaryWindow();
        void closeButtonPressed() override;
    };

    UpdaterWindow(const std::string& inSku, const std::string& inServer, const std::string& inAffinity);
    ~UpdaterWindow() override;

    void closeButtonPressed() override;
    // Shows the window and starts the update; ends the process with exit code 1
    // when the product cannot be updated at all.
    virtual void Start();
    virtual void Stop();

    void OnEvent(const UpdateManager::ProductChangedEvent& inEvent) override;
    void timerCallback() override;
    void LaunchInstaller();

    UpdaterPanel mPanel;
    SecondaryWindow mLogWindow;
    UpdateManager::UpdateManager mManager;
    bool mFinished = false;
    UpdateManager::ProductKey mProductKey;
    bool mRelaunch = false;
    bool mUpdateSucceeded = false;
    bool mInstallLaunched = false;
    int mPauseRetries = 0;

    // How far a download has got, compared in order: component index, bytes.
    using DownloadMark = std::pair<int, std::int64_t>;

private:
    // The furthest point any attempt of this download has reached.
    DownloadMark mFurthest{-1, -1};
    // Timer ticks left of the pause after a restart; the timer's work waits.
    int mPauseTicks = 0;

    UpdateManager::ProductDescription* FindProduct();
    void SetStatusText(const juce::String& inText);
    void FailUpdate();
    void ShowInstallFailed();
    void RetryDownload(UpdateManager::ProductDescription& ioProduct);
    void LaunchSilentInstall();
    void CompleteUpdate();
    void ShowWindow();
    bool InstallCameBackUnfinished(UpdateManager::ProductStatus inStatus) const;
};

} // namespace Corvane::Updater
