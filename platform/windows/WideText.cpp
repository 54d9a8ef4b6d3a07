#include "platform/windows/WideText.h"

#include <windows.h>

namespace Corvane::Platform::Windows {

namespace {

unsigned int ResolvedCodePage(unsigned int inCodePage)
{
    return inCodePage == CP_ACP ? GetACP() : inCodePage;
}

} // namespace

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

bool FromWideExact(const std::wstring& inText, unsigned int inCodePage, std::string& outText,
                   unsigned long& outError)
{
    if (inText.empty()) {
        outText.clear();
        return true;
    }
    const unsigned int codePage = ResolvedCodePage(inCodePage);
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* const report = utf8 ? nullptr : &usedDefault;
    const int size = static_cast<int>(inText.size());
    SetLastError(ERROR_SUCCESS);
    const int bytes = WideCharToMultiByte(codePage, flags, inText.data(), size, nullptr, 0, nullptr, report);
    if (bytes <= 0 || usedDefault) {
        outError = GetLastError();
        // A substitution is no failure of the call itself: name it.
        if (outError == ERROR_SUCCESS) outError = ERROR_NO_UNICODE_TRANSLATION;
        return false;
    }
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, flags, inText.data(), size, narrow.data(), bytes, nullptr, report);
    outText = std::move(narrow);
    return true;
}

} // namespace Corvane::Platform::Windows
