#include "platform/Console.h"

#include <windows.h>

#include <ext/stdio_sync_filebuf.h>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <mutex>

namespace Corvane::Platform {

namespace {

// A window program started from a prompt gets no standard handles.
bool LeadsNowhere(DWORD inWhich)
{
    const HANDLE handle = GetStdHandle(inWhich);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) == FILE_TYPE_UNKNOWN;
}

// Points the C++ stream, and the standard handle, at the console. The C
// streams cannot follow in every C runtime (Wine's keeps stdout detached),
// so the C++ stream gets a buffer of its own, kept for the process's life.
void ReopenOnConsole(std::ostream& ioStream, DWORD inWhich)
{
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        return;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(console), _O_TEXT);
    std::FILE* file = descriptor < 0 ? nullptr : _fdopen(descriptor, "w");
    if (file == nullptr) {
        CloseHandle(console);
        return;
    }
    SetStdHandle(inWhich, console);
    ioStream.rdbuf(new __gnu_cxx::stdio_sync_filebuf<char>(file));
    ioStream.clear();
}

// The prompt does not wait for a window program: a Ctrl+C typed there later
// is not meant for it. A handler, unlike the ignore flag, is not inherited
// by the programs this one starts (the product).
BOOL WINAPI IgnoreBreaks(DWORD inEvent)
{
    return inEvent == CTRL_C_EVENT || inEvent == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

// Wine gives a window program its starter's console, but unusable: it
// answers "already attached", and is attached again after letting go.
bool AttachToStarter()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        return true;
    }
    return GetLastError() == ERROR_ACCESS_DENIED && FreeConsole() && AttachConsole(ATTACH_PARENT_PROCESS);
}

bool Attach()
{
    const bool output = LeadsNowhere(STD_OUTPUT_HANDLE);
    const bool error = LeadsNowhere(STD_ERROR_HANDLE);
    if ((!output && !error) || !AttachToStarter()) {
        return false;
    }
    SetConsoleCtrlHandler(IgnoreBreaks, TRUE);
    if (output) {
        ReopenOnConsole(std::cout, STD_OUTPUT_HANDLE);
    }
    if (error) {
        ReopenOnConsole(std::cerr, STD_ERROR_HANDLE);
    }
    return true;
}

} // namespace

bool AttachParentConsole()
{
    static std::once_flag once;
    static bool attached = false;
    std::call_once(once, [] { attached = Attach(); });
    return attached;
}

void ReleaseConsole()
{
    FreeConsole();
}

} // namespace Corvane::Platform
