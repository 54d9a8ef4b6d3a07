#include "platform/ThreadId.h"

#include <windows.h>

namespace Corvane::Platform {

unsigned long CurrentThreadId()
{
    return GetCurrentThreadId();
}

} // namespace Corvane::Platform
