#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Corvane::Updater {

// The window's content: a status text over a progress bar, and the
// "Launch Installer" and "Quit" buttons that replace the bar after a failed install.
// The window writes mProgress and shows or hides the children itself.
class UpdaterPanel : public juce::Component, public juce::Button::Listener
{
public:
    using Callback = std::function<void()>;

    UpdaterPanel(const juce::String& inName, const Callback& inOnLaunchInstaller, const Callback& inOnQuit);
    ~UpdaterPanel() override;

    void resized() override;
    void buttonClicked(juce::Button* button) override;

    // Takes the progress only when the bar would draw it differently from the
    // one it shows, so that the bar repaints only for a visible change.
    void SetProgress(double inProgress);

    // 0.0 to 1.0 is a fraction; below 0 the bar shows its indeterminate animation.
    double mProgress = 0.0;
    juce::Label mMessageLabel;
    juce::ProgressBar mProgressBar;
    juce::TextButton mLaunchInstallerButton;
    juce::TextButton mQuitButton;
    Callback mOnLaunchInstaller;
    Callback mOnQuit;

private:
    void setUpButton(juce::TextButton& ioButton);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UpdaterPanel)
};

} // namespace Corvane::Updater
