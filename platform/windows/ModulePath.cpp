#include "platform/ModulePath.h"

#include "platform/PathLimits.h"
#include "platform/windows/WideText.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace Corvane::Platform {

const void* ModuleContaining(const void* inAddress, int& outError)
{
    HMODULE module = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!GetModuleHandleExA(flags, static_cast<LPCSTR>(inAddress), &module)) {
        outError = static_cast<int>(GetLastError());
        return nullptr;
    }
    return module;
}

// A name longer than the buffer comes back cut, as the system hands it. Read
// wide and given in UTF-8: the ANSI form would lose what the code page lacks.
bool ModuleFileName(const void* inModule, std::string& outPath, int& outError)
{
    std::vector<wchar_t> buffer(kMaxPathUnits, L'\0');
    HMODULE module = static_cast<HMODULE>(const_cast<void*>(inModule));
    const DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
        outError = static_cast<int>(GetLastError());
        return false;
    }
    const std::size_t units = std::min<std::size_t>(length, buffer.size() - 1);
    outPath = Windows::FromWide(std::wstring(buffer.data(), units), CP_UTF8);
    return true;
}

} // namespace Corvane::Platform
