#pragma once

#include "app/UpdateDisplay.h"
#include "app/UpdateEngine.h"
#include "app/UpdaterPanel.h"
#include "Corvane/UpdateManager/UpdateManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Corvane::Updater {

// The updater's window: shows what the UpdateDriver decides for the one
// product's update, hands it the button presses, and quits when the driver
// ends the run. Everything here belongs to the message thread; the driver and
// its manager run on the UpdateEngine's thread, whose display calls come back
// here through a MessageThreadDisplay.
class UpdaterWindow : public juce::DocumentWindow, public juce::Timer, private UpdateDisplay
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
    // Starts the update; shows the window once the product is registered, or
    // ends the process with exit code 1 when it cannot be updated at all.
    virtual void Start();
    virtual void Stop();

    void timerCallback() override;
    void LaunchInstaller();

    // The run's outcome, read at shutdown before EndUpdate.
    const UpdateDriver& Driver() const { return mEngine.Driver(); }
    // Ends the update for good: stops the ticks, then the manager, which joins
    // the download task and the install thread. The window stays on screen.
    // Unless an installer runs, the message thread waits at most
    // kEngineEndWaitMs: work that no stop reaches at once (a connection or a
    // TLS handshake in progress) is left to the end of the process. Returns
    // false when the engine was left so.
    bool EndUpdate();

    static constexpr int kEngineEndWaitMs = 750;

    UpdaterPanel mPanel;
    SecondaryWindow mLogWindow;

private:
    void ShowStatusText(const std::string& inText) override;
    void ShowProgress(double inProgress) override;
    void ShowInstallFailed() override;
    void EndRun() override;
    void YieldToInstaller() override;
    void Started(UpdateDriver::StartResult inResult);
    void ShowWindow();

    UpdateEngine mEngine;
};

} // namespace Corvane::Updater
