#include "updatemanager/src/install/InstallerStart.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/TransientRetry.h"

#include <optional>

namespace Corvane::UpdateManager {

namespace {


using Platform::StartFailure;
using Platform::StartMode;
using Platform::StartOutcome;

// Nothing when the check refused a start.
std::optional<StartOutcome> StartWhileHeld(const StartAttempt& inStart, const std::string& inPath,
                                           const StartCheck& inCheck, StartMode inMode)
{
    TransientRetry retry(LogChannels::kInstall, "start of " + inPath);
    StartOutcome outcome;
    do {
        if (inCheck && !inCheck()) {
            return std::nullopt;
        }
        outcome = inStart(inMode);
    } while (retry.Again(outcome.failure == StartFailure::FileBusy, outcome.message));
    if (outcome.failure != StartFailure::None) {
        CLOG(LogChannels::kInstall, LogLevels::Error, "Failed to start " << inPath << ": error " << outcome.systemCode << " ("
                                                             << outcome.message << ")");
    }
    return outcome;
}

} // namespace

ProgramRun RunStartedProgram(const StartAttempt& inStart, const std::string& inPath, const StartCheck& inCheck)
{
    std::optional<StartOutcome> outcome = StartWhileHeld(inStart, inPath, inCheck, StartMode::AsCaller);
    if (outcome && outcome->failure == StartFailure::ElevationRequired) {
        CLOG(LogChannels::kInstall, LogLevels::Notice, "Start with elevation " << inPath);
        outcome = StartWhileHeld(inStart, inPath, inCheck, StartMode::Elevated);
    }
    if (!outcome) {
        return ProgramRun::NotVerified;
    }
    if (outcome->failure == StartFailure::Cancelled) {
        return ProgramRun::Declined;
    }
    return outcome->exitCode == 0 ? ProgramRun::Succeeded : ProgramRun::Failed;
}

} // namespace Corvane::UpdateManager
