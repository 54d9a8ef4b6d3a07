#include "app/JUCEUpdaterApplication.h"

#include "app/CommandLine.h"

namespace Corvane::Updater {

const juce::String JUCEUpdaterApplication::getApplicationName()
{
    return "Updater";
}

const juce::String JUCEUpdaterApplication::getApplicationVersion()
{
    return "2.9.1.2893";
}

bool JUCEUpdaterApplication::moreThanOneInstanceAllowed()
{
    return true;
}

void JUCEUpdaterApplication::anotherInstanceStarted(const juce::String&)
{
}

void JUCEUpdaterApplication::initialise(const juce::String&)
{
    // The command line is read from the OS, not from what JUCE hands us.
    const CommandLineOptions options = ParseCommandLine();
    (void)options; // the update window takes these once it exists
    quit();
}

void JUCEUpdaterApplication::shutdown()
{
}

} // namespace Corvane::Updater
