#include "platform/SystemError.h"

#include "platform/windows/WideText.h"

#include <windows.h>

namespace Corvane::Platform {

std::string SystemErrorText(int inCode)
{
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(inCode), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length == 0 ? L"unknown error" : std::wstring(buffer, length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.'
                             || text.back() == L' ')) {
        text.pop_back();
    }
    return Windows::FromWide(text, CP_UTF8);
}

bool IsTransientFileError(int inCode)
{
    switch (inCode) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_ACCESS_DENIED:
        return true;
    default:
        return false;
    }
}

int HeldFileErrorCode()
{
    return ERROR_SHARING_VIOLATION;
}

} // namespace Corvane::Platform
