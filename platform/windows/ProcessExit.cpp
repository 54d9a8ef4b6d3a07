#include "platform/ProcessExit.h"

#include <windows.h>

namespace Corvane::Platform {

// Terminating skips the libraries' detach work, which may take windows down
// one by one; the system destroys them with the process.
void EndProcessNow(int inExitCode)
{
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(inExitCode));
    ExitProcess(static_cast<UINT>(inExitCode));
}

} // namespace Corvane::Platform
