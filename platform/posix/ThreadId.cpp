#include "platform/ThreadId.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace Corvane::Platform {

unsigned long CurrentThreadId()
{
    return static_cast<unsigned long>(syscall(SYS_gettid));
}

} // namespace Corvane::Platform
