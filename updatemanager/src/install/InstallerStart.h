#pragma once

#include "platform/ProcessStart.h"

#include <functional>
#include <string>
#include <vector>

namespace Corvane::UpdateManager {

// Starts a program and waits for it, as Platform::StartAndWait does; tests
// give a fake.
using ProgramStarter = std::function<Platform::StartOutcome(
    const std::string& inPath, const std::vector<std::string>& inArguments, Platform::StartMode inMode)>;

enum class ProgramRun {
    Succeeded, // ran and exited with code 0
    Failed,    // could not be started, or exited otherwise
    Declined,  // the user declined the elevation prompt
};

// Starts an installer or uninstaller on the install thread and waits for it.
// A start that meets the program's file held by another program is tried
// again for a while (TransientRetry); one the system refuses because the
// program needs administrator rights is made again through the elevation
// prompt. Every failed start is logged on "install" with the system's code
// and text.
ProgramRun RunStartedProgram(const ProgramStarter& inStart, const std::string& inPath,
                             const std::vector<std::string>& inArguments);

} // namespace Corvane::UpdateManager
