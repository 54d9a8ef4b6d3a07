#pragma once

namespace Corvane::Platform {

// The operating system's id of the calling thread.
unsigned long CurrentThreadId();

} // namespace Corvane::Platform
