#pragma once

#include <string>

namespace Corvane {

// Whether the bytes are well-formed UTF-8: no overlong form, nothing past
// U+10FFFF, no surrogate, no continuation byte without its lead and no
// sequence cut short. A pure function: safe on any thread.
bool IsUtf8(const std::string& inText);

} // namespace Corvane
