#include "platform/Console.h"

namespace Corvane::Platform {

void ReleaseConsole()
{
}

} // namespace Corvane::Platform
