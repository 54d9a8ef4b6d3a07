#pragma once

#include <string>

namespace TestSupport {

// What the target system appends to the name of a program.
#ifdef _WIN32
inline const std::string kProgramSuffix = ".exe";
#else
inline const std::string kProgramSuffix;
#endif

inline bool EndsWith(const std::string& inText, const std::string& inSuffix)
{
    return inText.size() >= inSuffix.size() && inText.compare(inText.size() - inSuffix.size(), inSuffix.size(), inSuffix) == 0;
}

} // namespace TestSupport
