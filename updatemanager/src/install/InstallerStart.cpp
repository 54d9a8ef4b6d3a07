#include "updatemanager/src/install/InstallerStart.h"

#include "common/CLog.h"
#include "common/TransientRetry.h"

namespace Corvane::UpdateManager {

namespace {

const char* const kChannel = "install";

using Platform::StartFailure;
using Platform::StartMode;
using Platform::StartOutcome;

StartOutcome StartWhileHeld(const ProgramStarter& inStart, const std::string& inPath,
                            const std::vector<std::string>& inArguments, StartMode inMode)
{
    TransientRetry retry(kChannel, "start of " + inPath);
    StartOutcome outcome;
    do {
        outcome = inStart(inPath, inArguments, inMode);
    } while (retry.Again(outcome.failure == StartFailure::FileBusy, outcome.message));
    if (outcome.failure != StartFailure::None) {
        CLOG(kChannel, LogLevels::Error, "Failed to start " << inPath << ": error " << outcome.systemCode << " ("
                                                             << outcome.message << ")");
    }
    return outcome;
}

} // namespace

ProgramRun RunStartedProgram(const ProgramStarter& inStart, const std::string& inPath,
                             const std::vector<std::string>& inArguments)
{
    StartOutcome outcome = StartWhileHeld(inStart, inPath, inArguments, StartMode::AsCaller);
    if (outcome.failure == StartFailure::ElevationRequired) {
        CLOG(kChannel, LogLevels::Notice, "Start with elevation " << inPath);
        outcome = StartWhileHeld(inStart, inPath, inArguments, StartMode::Elevated);
    }
    if (outcome.failure == StartFailure::Cancelled) {
        return ProgramRun::Declined;
    }
    return outcome.exitCode == 0 ? ProgramRun::Succeeded : ProgramRun::Failed;
}

} // namespace Corvane::UpdateManager
