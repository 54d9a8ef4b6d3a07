#include "platform/ThreadName.h"

#include "platform/windows/WideText.h"

#include <windows.h>

#include <string>

namespace Corvane::Platform {

void NameCurrentThread(const char* inName)
{
    // SetThreadDescription exists from Windows 10 1607 on; older systems
    // keep their threads unnamed.
    using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) {
        return;
    }
    const auto setDescription = reinterpret_cast<SetThreadDescriptionFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetThreadDescription")));
    if (setDescription != nullptr) {
        const std::wstring name = Windows::ToWide(inName, CP_UTF8);
        setDescription(GetCurrentThread(), name.c_str());
    }
}

} // namespace Corvane::Platform
