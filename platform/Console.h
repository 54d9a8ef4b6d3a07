#pragma once

namespace Corvane::Platform {

// Gives back a console that the process allocated for itself. POSIX processes
// never allocate one, so there it does nothing.
void ReleaseConsole();

} // namespace Corvane::Platform
