#include "platform/Interrupts.h"

#include <windows.h>

#include <atomic>
#include <mutex>

namespace Corvane::Platform {

namespace {

// Written by the console's handler thread.
std::atomic<bool> sInterrupted{false};

BOOL WINAPI NoteInterrupt(DWORD inEvent)
{
    if (inEvent != CTRL_C_EVENT && inEvent != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    sInterrupted = true;
    return TRUE;
}

} // namespace

void CatchInterrupts()
{
    static std::once_flag once;
    std::call_once(once, [] { SetConsoleCtrlHandler(NoteInterrupt, TRUE); });
}

bool InterruptRequested()
{
    return sInterrupted;
}

bool OutputIsTerminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

} // namespace Corvane::Platform
