#include "app/JUCEUpdaterApplication.h"

#include "app/CommandLine.h"
#include "app/UpdaterLookAndFeel.h"
#include "app/UpdaterWindow.h"

namespace Corvane::Updater {

JUCEUpdaterApplication::JUCEUpdaterApplication() = default;

JUCEUpdaterApplication::~JUCEUpdaterApplication()
{
    mLookAndFeel.reset();
    mWindow.reset();
}

const juce::String JUCEUpdaterApplication::getApplicationName()
{
    return "Updater";
}

const juce::String JUCEUpdaterApplication::getApplicationVersion()
{
    return UPDATER_VERSION;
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
    mLookAndFeel = std::make_unique<UpdaterLookAndFeel>();
    juce::Desktop::getInstance().setDefaultLookAndFeel(mLookAndFeel.get());
    mWindow = std::make_unique<UpdaterWindow>(options.sku, options.server, options.affinity);
    mWindow->Start();
}

// The engine ends first (its log ends with it), then the product starts, or
// the process ends, with the window still on screen: under Wine each of the
// window's drop shadows takes 2 s to go.
void JUCEUpdaterApplication::shutdown()
{
    bool engineEnded = true;
    if (mWindow != nullptr) {
        RecordOutcome(mWindow->Driver().Relaunch(), mWindow->Driver().UpdateSucceeded());
        engineEnded = mWindow->EndUpdate();
    }
    RelaunchProductAndExit(engineEnded);
}

} // namespace Corvane::Updater
