#include "platform/Console.h"

namespace Corvane::Platform {

bool AttachParentConsole()
{
    return false;
}

void ReleaseConsole()
{
}

} // namespace Corvane::Platform
