#include "platform/Interrupts.h"

#include <csignal>
#include <mutex>
#include <unistd.h>

namespace Corvane::Platform {

namespace {

// Written by the signal handler, on whichever thread takes the signal.
volatile std::sig_atomic_t sInterrupted = 0;

extern "C" void NoteInterrupt(int)
{
    sInterrupted = 1;
}

} // namespace

void CatchInterrupts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_handler = &NoteInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
    });
}

bool InterruptRequested()
{
    return sInterrupted != 0;
}

bool OutputIsTerminal()
{
    return isatty(STDOUT_FILENO) == 1;
}

} // namespace Corvane::Platform
