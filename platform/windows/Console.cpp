#include "platform/Console.h"

#include <windows.h>

namespace Corvane::Platform {

void ReleaseConsole()
{
    FreeConsole();
}

} // namespace Corvane::Platform
