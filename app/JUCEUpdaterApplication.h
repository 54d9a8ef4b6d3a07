#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Updater {

// The JUCE application: reads the command line, runs the update, records its outcome.
class JUCEUpdaterApplication : public juce::JUCEApplication
{
public:
    JUCEUpdaterApplication() = default;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void anotherInstanceStarted(const juce::String& inCommandLine) override;
    void initialise(const juce::String& inCommandLine) override;
    void shutdown() override;
};

} // namespace Corvane::Updater
