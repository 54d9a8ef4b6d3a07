#pragma once

#include <string>

namespace Corvane::Updater {

// What an update driver shows to the user and how it ends the run. The
// window implements it with its panel; tests implement it with a recorder.
// Every call comes on the driver's thread (the engine's thread in the program,
// from where a MessageThreadDisplay passes each on to the window's).
class UpdateDisplay
{
public:
    virtual ~UpdateDisplay() = default;

    virtual void ShowStatusText(const std::string& inText) = 0;
    // 0.0 to 1.0 is a fraction; -1.0 shows an indeterminate bar.
    virtual void ShowProgress(double inProgress) = 0;
    // "Install failed.": the bar gives way to "Launch Installer" and "Quit".
    virtual void ShowInstallFailed() = 0;
    // The run is over: quit (the driver's outcome says how to relaunch).
    virtual void EndRun() = 0;
    // The interactive installer was started and should be able to come in front.
    virtual void YieldToInstaller() = 0;
};

} // namespace Corvane::Updater
