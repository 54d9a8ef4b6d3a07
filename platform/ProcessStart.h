#pragma once

#include "platform/HeldFile.h"

#include <optional>
#include <string>
#include <vector>

namespace Corvane::Platform {

// Why a program could not be started, as the caller can act on it.
enum class StartFailure {
    None,              // it started (and maybe ended abnormally)
    ElevationRequired, // it asks for administrator rights the caller lacks
    Cancelled,         // the user declined the elevation prompt
    FileBusy,          // its file is held for a moment by another program
    Other,
};

// Started as the caller is, or through the system's elevation prompt
// (Windows; POSIX has none and starts the program as the caller is).
enum class StartMode { AsCaller, Elevated };

// What became of one start and wait.
struct StartOutcome {
    std::optional<int> exitCode; // when the program ran and ended normally
    StartFailure failure = StartFailure::None;
    int systemCode = 0;  // the system's error code of a failed start
    std::string message; // its text, UTF-8
};

// Starts the program at inPath and waits for it, without a time limit, as
// SpawnAndWait (ProcessOverlay.h) does: the same command line, paths and
// execute permission. An elevated start is owned by PromptOwnerWindow.
// Called from any one thread at a time per program; no shared state.
StartOutcome StartAndWait(const std::string& inPath, const std::vector<std::string>& inArguments,
                          StartMode inMode);

// The same for exactly the program that inProgram holds, while it is held:
// POSIX executes its descriptor, which the program keeps (a script's
// interpreter reads the script through it, named /proc/self/fd/N); Windows
// starts its path, which nobody can write, rename or delete meanwhile.
StartOutcome StartAndWait(const HeldFile& inProgram, const std::vector<std::string>& inArguments,
                          StartMode inMode);

} // namespace Corvane::Platform
