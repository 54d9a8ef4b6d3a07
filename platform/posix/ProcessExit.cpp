#include "platform/ProcessExit.h"

#include <unistd.h>

namespace Corvane::Platform {

void EndProcessNow(int inExitCode)
{
    _exit(inExitCode);
}

} // namespace Corvane::Platform
