#include "updatemanager/src/install/InstallerStart.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/TransientRetry.h"

namespace Corvane::UpdateManager {

namespace {


using Platform::StartFailure;
using Platform::StartMode;
using Platform::StartOutcome;

StartOutcome StartWhileHeld(const ProgramStarter& inStart, const std::string& inPath,
                            const std::vector<std::string>& inArguments, StartMode inMode)
{
    TransientRetry retry(LogChannels::kInstall, "start of " + inPath);
    StartOutcome outcome;
    do {
        outcome = inStart(inPath, inArguments, inMode);
    } while (retry.Again(outcome.failure == StartFailure::FileBusy, outcome.message));
    if (outcome.failure != StartFailure::None) {
        CLOG(LogChannels::kInstall, LogLevels::Error, "Failed to start " << inPath << ": error " << outcome.systemCode << " ("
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
        CLOG(LogChannels::kInstall, LogLevels::Notice, "Start with elevation " << inPath);
        outcome = StartWhileHeld(inStart, inPath, inArguments, StartMode::Elevated);
    }
    if (outcome.failure == StartFailure::Cancelled) {
        return ProgramRun::Declined;
    }
    return outcome.exitCode == 0 ? ProgramRun::Succeeded : ProgramRun::Failed;
}

} // namespace Corvane::UpdateManager
