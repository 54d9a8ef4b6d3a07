#pragma once

#include <string>

// Conversions between the system's code pages and UTF-16, for the Windows
// backend only. Stateless; safe from any thread.
namespace Corvane::Platform::Windows {

// Invalid input bytes become U+FFFD (or the code page's own mapping).
std::wstring ToWide(const std::string& inText, unsigned int inCodePage);

// Characters the code page lacks become its default character.
std::string FromWide(const std::wstring& inText, unsigned int inCodePage);

// The exact narrow form, or false with the system's error code: a character
// the code page lacks (no best-fit look-alike), or an unpaired surrogate for
// UTF-8. UTF-8 (also as the ANSI code page of a system set to 65001) is asked
// without the used-default report, which the system refuses for it.
bool FromWideExact(const std::wstring& inText, unsigned int inCodePage, std::string& outText,
                   unsigned long& outError);

} // namespace Corvane::Platform::Windows
