#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Corvane::Updater {

class UpdaterWindow;
class UpdaterLookAndFeel;

// The JUCE application: reads the command line, runs the update in its window
// and records the window's outcome for the relaunch.
class JUCEUpdaterApplication : public juce::JUCEApplication
{
public:
    JUCEUpdaterApplication();
    ~JUCEUpdaterApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void anotherInstanceStarted(const juce::String& inCommandLine) override;
    void initialise(const juce::String& inCommandLine) override;
    void shutdown() override;

private:
    std::unique_ptr<UpdaterWindow> mWindow;
    std::unique_ptr<UpdaterLookAndFeel> mLookAndFeel;
};

} // namespace Corvane::Updater
