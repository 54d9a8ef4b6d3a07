#pragma once

#include "platform/ProcessStart.h"

#include <functional>
#include <string>
#include <vector>

namespace Corvane::UpdateManager {

// Starts the program a held file holds and waits for it, as
// Platform::StartAndWait does; tests give a fake.
using ProgramStarter = std::function<Platform::StartOutcome(
    const Platform::HeldFile& inProgram, const std::vector<std::string>& inArguments, Platform::StartMode inMode)>;
// The same for a program named by its path (an uninstaller).
using PathStarter = std::function<Platform::StartOutcome(
    const std::string& inPath, const std::vector<std::string>& inArguments, Platform::StartMode inMode)>;

// One start of the program in the given mode.
using StartAttempt = std::function<Platform::StartOutcome(Platform::StartMode inMode)>;
// Whether the program may be started now; asked right before every start.
using StartCheck = std::function<bool()>;

enum class ProgramRun {
    Succeeded,   // ran and exited with code 0
    Failed,      // could not be started, or exited otherwise
    Declined,    // the user declined the elevation prompt
    NotVerified, // its file failed the check before a start, which was not made
};

// Starts an installer or uninstaller on the install thread and waits for it.
// A start that meets the program's file held by another program is tried
// again for a while (TransientRetry); one the system refuses because the
// program needs administrator rights is made again through the elevation
// prompt. inCheck, when given, is asked before each of these starts. Every
// failed start is logged on "install" with the system's code and text.
ProgramRun RunStartedProgram(const StartAttempt& inStart, const std::string& inPath, const StartCheck& inCheck);

} // namespace Corvane::UpdateManager
