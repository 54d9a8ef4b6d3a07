#pragma once

#include <cstddef>
#include <string>

namespace Corvane::Platform {

// Narrow texts (paths included) are UTF-8 on both systems; wide texts are
// what the system's wide calls use (UTF-16 on Windows, UTF-32 on POSIX).
std::wstring NarrowToWide(const std::string& inText);

// Converts into a buffer of inBufferSize bytes, terminator included. Fails with
// a system error code when the text does not fit or when a character cannot
// be represented and would have to be substituted.
bool WideToNarrow(const std::wstring& inText, std::size_t inBufferSize,
                  std::string& outText, unsigned long& outError);

// The narrow form of a wide path or text, for file calls and logs: no size
// limit, and on POSIX the bytes NarrowToWide could not decode come back
// unchanged. A character that has no narrow form becomes '?' (U+FFFD on
// Windows).
std::string WideToNarrowText(const std::wstring& inText);

} // namespace Corvane::Platform
