#pragma once

namespace Corvane::Platform {

// Ends the calling process at once with inExitCode: no destructors, exit
// handlers or library shutdown run, and the system takes back its windows,
// files and connections. Flush buffered output first.
[[noreturn]] void EndProcessNow(int inExitCode);

} // namespace Corvane::Platform
