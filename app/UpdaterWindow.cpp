#include "app/UpdaterWindow.h"

#include "app/BuildTrust.h"
#include "app/CommandLine.h"
#include "app/MessageThreadDisplay.h"
#include "buildsettings/BuildSettings.h"
#include "common/CLog.h"
#include "common/LogChannels.h"
#include "platform/PromptOwnerWindow.h"

#include <chrono>

namespace Corvane::Updater {

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 120;

// The engine's manager, set up for the command line's server and affinity.
std::unique_ptr<UpdateManager::UpdateManager> MakeManager(const std::string& inServer, const std::string& inAffinity)
{
    auto manager = std::make_unique<UpdateManager::UpdateManager>(
        "", inServer.empty() ? std::string(BuildSettings::kDefaultServerUrl) : inServer, UpdateManager::HeaderMap{});
    if (!inAffinity.empty()) {
        manager->mRequestHeaders = {{BuildSettings::kAffinityHeader, inAffinity}};
    }
    ApplyBuildTrust(*manager, inAffinity);
    return manager;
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
    , mEngine(MakeManager(inServer, inAffinity), UpdateManager::ProductKey{inSku, UpdateManager::kDefaultProductType},
              std::make_unique<MessageThreadDisplay>(*this, static_cast<UpdateDisplay&>(*this)))
{
}

UpdaterWindow::~UpdaterWindow()
{
    EndUpdate();
    clearContentComponent();
}

bool UpdaterWindow::EndUpdate()
{
    Stop();
    const bool ended = mEngine.End(std::chrono::milliseconds(kEngineEndWaitMs));
    if (!ended) {
        CLOG(LogChannels::kDownload, LogLevels::Warning,
             "The update did not end within " << kEngineEndWaitMs << " ms of the stop: the process ends without it");
    }
    return ended;
}

void UpdaterWindow::Stop()
{
    Platform::SetPromptOwnerWindow(nullptr);
    stopTimer();
}

void UpdaterWindow::closeButtonPressed()
{
    juce::JUCEApplication::quit();
}

void UpdaterWindow::Start()
{
    mPanel.setBounds(0, 0, kWidth, kHeight);
    setBackgroundColour(juce::Colour(0xfff7f7f7));
    mEngine.Start(UpdatedProductInfo(Driver().Key()), [window = SafePointer<UpdaterWindow>(this)](auto inResult) {
        juce::MessageManager::callAsync([window, inResult] {
            if (window != nullptr) {
                window->Started(inResult);
            }
        });
    });
}

void UpdaterWindow::Started(UpdateDriver::StartResult inResult)
{
    // The engine's thread has ended by now (or is left to the end of the
    // process): the process ends as after an update, with exit code 1.
    if (inResult == UpdateDriver::StartResult::Abandoned) {
        EndWithoutRelaunch(1, EndUpdate());
    }
    ShowWindow();
    startTimer(UpdateDriver::kTickIntervalMs);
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

void UpdaterWindow::ShowStatusText(const std::string& inText)
{
    mPanel.mMessageLabel.setText(juce::String::fromUTF8(inText.c_str()), juce::sendNotificationAsync);
}

void UpdaterWindow::ShowProgress(double inProgress)
{
    mPanel.SetProgress(inProgress);
}

void UpdaterWindow::ShowInstallFailed()
{
    mPanel.mProgressBar.setVisible(false);
    mPanel.mLaunchInstallerButton.setVisible(true);
    mPanel.mQuitButton.setVisible(true);
}

void UpdaterWindow::EndRun()
{
    closeButtonPressed();
}

void UpdaterWindow::YieldToInstaller()
{
    setAlwaysOnTop(false);
}

void UpdaterWindow::timerCallback()
{
    // JUCE paints what changed at the display's next vertical blank; where the
    // system cannot report one (Wine), the window would never be painted again.
    if (juce::ComponentPeer* peer = getPeer()) {
        peer->performAnyPendingRepaintsNow();
    }
}

void UpdaterWindow::LaunchInstaller()
{
    mEngine.LaunchInstaller();
}

} // namespace Corvane::Updater
