#include "platform/windows/WideText.h"

#include <windows.h>

namespace Corvane::Platform::Windows {

std::wstring ToWide(const std::string& inText, unsigned int inCodePage)
{
    if (inText.empty()) return {};
    const int size = static_cast<int>(inText.size());
    const int units = MultiByteToWideChar(inCodePage, 0, inText.data(), size, nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(inCodePage, 0, inText.data(), size, wide.data(), units);
    return wide;
}

std::string FromWide(const std::wstring& inText, unsigned int inCodePage)
{
    if (inText.empty()) return {};
    const int size = static_cast<int>(inText.size());
    const int bytes = WideCharToMultiByte(inCodePage, 0, inText.data(), size, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(inCodePage, 0, inText.data(), size, narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

} // namespace Corvane::Platform::Windows
