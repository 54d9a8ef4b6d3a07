#pragma once

namespace Corvane::Platform {

// From the first call on, an interrupt from the terminal or console (Ctrl+C:
// SIGINT, or the console's Ctrl+C and Ctrl+Break) no longer ends the process
// but is noted for InterruptRequested. Later calls do nothing. Any thread.
void CatchInterrupts();

// Whether an interrupt came since CatchInterrupts. Any thread.
bool InterruptRequested();

// Whether standard output is a terminal (a console on Windows), not a file or a pipe.
bool OutputIsTerminal();

} // namespace Corvane::Platform
