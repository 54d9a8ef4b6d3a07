#pragma once

#include <string>

// Conversions between the system's code pages and UTF-16, for the Windows
// backend only. Stateless; safe from any thread.
namespace Corvane::Platform::Windows {

// Invalid input bytes become U+FFFD (or the code page's own mapping).
std::wstring ToWide(const std::string& inText, unsigned int inCodePage);

// Characters the code page lacks become its default character.
std::string FromWide(const std::wstring& inText, unsigned int inCodePage);

} // namespace Corvane::Platform::Windows
