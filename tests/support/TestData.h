#pragma once

#include <cstddef>
#include <string>

namespace TestSupport {

// Recognisable content of any size: the alphabet over and over.
inline std::string PatternBytes(std::size_t inSize)
{
    std::string text(inSize, '\0');
    for (std::size_t i = 0; i < inSize; ++i) {
        text[i] = static_cast<char>('a' + i % 26);
    }
    return text;
}

} // namespace TestSupport
