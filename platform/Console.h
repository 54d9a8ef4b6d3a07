#pragma once

namespace Corvane::Platform {

// Connects standard output and error, where they lead nowhere, to the console
// of the process that started this one, when it has one: a window program
// started from a command prompt then writes to that prompt. Output that is
// redirected (a file, a pipe) stays where it is, and no console is ever
// opened: started by a program without a console, nothing changes. Ctrl+C in
// that console no longer ends the process. The first call decides; later
// calls give the same answer. Any thread. True when it attached (give the
// console back with ReleaseConsole). POSIX processes inherit their outputs,
// so there it does nothing and answers false.
bool AttachParentConsole();

// Gives back a console that the process allocated or attached to. POSIX
// processes never do, so there it does nothing.
void ReleaseConsole();

} // namespace Corvane::Platform
