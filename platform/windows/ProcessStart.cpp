#include "platform/ProcessStart.h"

#include "platform/PromptOwnerWindow.h"
#include "platform/SystemError.h"
#include "platform/TextConversion.h"
#include "platform/WindowsCommandLine.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

namespace Corvane::Platform {

namespace {

// ERROR_ELEVATION_REQUIRED, which mingw-w64's headers lack.
constexpr DWORD kElevationRequired = 740;

StartFailure KindOf(DWORD inError)
{
    if (inError == kElevationRequired) return StartFailure::ElevationRequired;
    if (inError == ERROR_CANCELLED) return StartFailure::Cancelled;
    if (IsTransientFileError(static_cast<int>(inError))) return StartFailure::FileBusy;
    return StartFailure::Other;
}

StartOutcome Failed(DWORD inError)
{
    StartOutcome outcome;
    outcome.failure = KindOf(inError);
    outcome.systemCode = static_cast<int>(inError);
    outcome.message = SystemErrorText(outcome.systemCode);
    return outcome;
}

// Waits for the process, takes its exit code and closes the handle.
StartOutcome Waited(HANDLE inProcess)
{
    StartOutcome outcome;
    DWORD code = 0;
    if (WaitForSingleObject(inProcess, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(inProcess, &code)) {
        outcome.exitCode = static_cast<int>(code);
    }
    CloseHandle(inProcess);
    return outcome;
}

// The command line the C runtime's spawn builds: the elements joined with
// single spaces, no quotes added; handles are inherited as it does.
StartOutcome StartAsCaller(const std::wstring& inProgram, const std::vector<std::string>& inArguments)
{
    std::wstring line = NarrowToWide(JoinCommandLine(inArguments));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(inProgram.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return Failed(GetLastError());
    }
    CloseHandle(process.hThread);
    return Waited(process.hProcess);
}

// The shell runs programs through COM on the calling thread.
class ComScope
{
public:
    ComScope()
        : mInitialized(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    {}
    ~ComScope()
    {
        if (mInitialized) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool mInitialized;
};

// The shell puts the program, quoted, before the parameters: the first
// element (the program itself) is left to it.
StartOutcome StartElevated(const std::wstring& inProgram, const std::vector<std::string>& inArguments)
{
    const std::vector<std::string> rest(inArguments.empty() ? inArguments.end() : inArguments.begin() + 1,
                                        inArguments.end());
    const std::wstring parameters = NarrowToWide(JoinCommandLine(rest));
    const ComScope com;
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    execute.hwnd = static_cast<HWND>(PromptOwnerWindow());
    execute.lpVerb = L"runas";
    execute.lpFile = inProgram.c_str();
    execute.lpParameters = parameters.c_str();
    execute.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&execute)) {
        return Failed(GetLastError());
    }
    if (execute.hProcess == nullptr) {
        return Failed(ERROR_INVALID_HANDLE); // started without a process to wait for
    }
    return Waited(execute.hProcess);
}

} // namespace

StartOutcome StartAndWait(const std::string& inPath, const std::vector<std::string>& inArguments, StartMode inMode)
{
    const std::wstring program = NarrowToWide(inPath);
    return inMode == StartMode::Elevated ? StartElevated(program, inArguments) : StartAsCaller(program, inArguments);
}

// The caller holds the file, shared for reading only, until this returns.
StartOutcome StartAndWait(const HeldFile& inProgram, const std::vector<std::string>& inArguments, StartMode inMode)
{
    if (!inProgram.IsOpen()) {
        return Failed(ERROR_INVALID_HANDLE);
    }
    return StartAndWait(inProgram.Path(), inArguments, inMode);
}

} // namespace Corvane::Platform
