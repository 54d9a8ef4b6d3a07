#include "platform/TextConversion.h"

#include "platform/windows/WideText.h"

#include <windows.h>

namespace Corvane::Platform {

// Narrow texts are UTF-8 here as on POSIX: the ANSI code page would lose every
// character outside it (or best-fit it to a look-alike, naming another file).
std::wstring NarrowToWide(const std::string& inText)
{
    return Windows::ToWide(inText, CP_UTF8);
}

// The terminator counts, so a text that exactly fills the buffer without it
// still fails, as the system would report it.
bool WideToNarrow(const std::wstring& inText, std::size_t inBufferSize,
                  std::string& outText, unsigned long& outError)
{
    std::string narrow;
    if (!Windows::FromWideExact(inText, CP_UTF8, narrow, outError)) {
        return false;
    }
    if (narrow.size() + 1 > inBufferSize) {
        outError = ERROR_INSUFFICIENT_BUFFER;
        return false;
    }
    outText = std::move(narrow);
    return true;
}

// An unpaired surrogate, which has no UTF-8 form, becomes U+FFFD.
std::string WideToNarrowText(const std::wstring& inText)
{
    return Windows::FromWide(inText, CP_UTF8);
}

} // namespace Corvane::Platform
