#include "platform/TextConversion.h"

#include "platform/windows/WideText.h"

#include <windows.h>

#include <vector>

namespace Corvane::Platform {

std::wstring NarrowToWide(const std::string& inText)
{
    return Windows::ToWide(inText, CP_ACP);
}

// The terminator is converted too, so a text that exactly fills the buffer
// without it still fails, as the system would report it.
bool WideToNarrow(const std::wstring& inText, std::size_t inBufferSize,
                  std::string& outText, unsigned long& outError)
{
    std::vector<char> buffer(inBufferSize, '\0');
    BOOL usedDefault = FALSE;
    SetLastError(ERROR_SUCCESS);
    const int written = WideCharToMultiByte(CP_ACP, 0, inText.c_str(), -1, buffer.data(),
                                            static_cast<int>(inBufferSize), nullptr, &usedDefault);
    if (written <= 0 || usedDefault) {
        outError = GetLastError();
        // A substitution is no failure of the call itself: name it.
        if (outError == ERROR_SUCCESS) outError = ERROR_NO_UNICODE_TRANSLATION;
        return false;
    }
    outText.assign(buffer.data(), static_cast<std::size_t>(written - 1));
    return true;
}

std::string WideToNarrowText(const std::wstring& inText)
{
    return Windows::FromWide(inText, CP_ACP);
}

} // namespace Corvane::Platform
