#include "platform/TextConversion.h"

#include <cerrno>

namespace Corvane::Platform {

namespace {

// Bytes that are not valid UTF-8 are carried as lone low surrogates, so that
// converting back refuses them instead of silently changing the name.
constexpr wchar_t kEscapeBase = 0xDC00;

std::size_t SequenceLength(unsigned char inLead)
{
    if (inLead < 0x80) return 1;
    if ((inLead & 0xE0) == 0xC0) return 2;
    if ((inLead & 0xF0) == 0xE0) return 3;
    if ((inLead & 0xF8) == 0xF0) return 4;
    return 0;
}

// Decodes one sequence at inPos; returns its length or 0 when it is invalid.
std::size_t DecodeOne(const std::string& inText, std::size_t inPos, char32_t& outCode)
{
    const auto lead = static_cast<unsigned char>(inText[inPos]);
    const std::size_t length = SequenceLength(lead);
    if (length == 0 || inPos + length > inText.size()) return 0;
    if (length == 1) {
        outCode = lead;
        return 1;
    }
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(inText[inPos + i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    static const char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    outCode = code;
    return length;
}

void Encode(char32_t inCode, std::string& ioText)
{
    if (inCode < 0x80) {
        ioText += static_cast<char>(inCode);
    } else if (inCode < 0x800) {
        ioText += static_cast<char>(0xC0 | (inCode >> 6));
        ioText += static_cast<char>(0x80 | (inCode & 0x3F));
    } else if (inCode < 0x10000) {
        ioText += static_cast<char>(0xE0 | (inCode >> 12));
        ioText += static_cast<char>(0x80 | ((inCode >> 6) & 0x3F));
        ioText += static_cast<char>(0x80 | (inCode & 0x3F));
    } else {
        ioText += static_cast<char>(0xF0 | (inCode >> 18));
        ioText += static_cast<char>(0x80 | ((inCode >> 12) & 0x3F));
        ioText += static_cast<char>(0x80 | ((inCode >> 6) & 0x3F));
        ioText += static_cast<char>(0x80 | (inCode & 0x3F));
    }
}

} // namespace

std::wstring NarrowToWide(const std::string& inText)
{
    std::wstring wide;
    std::size_t pos = 0;
    while (pos < inText.size()) {
        char32_t code = 0;
        const std::size_t length = DecodeOne(inText, pos, code);
        if (length == 0) {
            wide += static_cast<wchar_t>(kEscapeBase + static_cast<unsigned char>(inText[pos]));
            ++pos;
        } else {
            wide += static_cast<wchar_t>(code);
            pos += length;
        }
    }
    return wide;
}

bool WideToNarrow(const std::wstring& inText, std::size_t inBufferSize,
                  std::string& outText, unsigned long& outError)
{
    std::string narrow;
    for (const wchar_t unit : inText) {
        const auto code = static_cast<char32_t>(unit);
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            outError = EILSEQ;
            return false;
        }
        Encode(code, narrow);
    }
    if (narrow.size() + 1 > inBufferSize) {
        outError = ENAMETOOLONG;
        return false;
    }
    outText = narrow;
    return true;
}

std::string WideToNarrowText(const std::wstring& inText)
{
    std::string narrow;
    for (const wchar_t unit : inText) {
        const auto code = static_cast<char32_t>(unit);
        if (code >= kEscapeBase + 0x80 && code <= kEscapeBase + 0xFF) {
            narrow += static_cast<char>(code - kEscapeBase);
        } else if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            narrow += '?';
        } else {
            Encode(code, narrow);
        }
    }
    return narrow;
}

} // namespace Corvane::Platform
