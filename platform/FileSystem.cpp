#include "platform/FileSystem.h"

#include "platform/PathLimits.h"

namespace Corvane::Platform {

namespace {

bool IsSeparator(wchar_t inChar)
{
#ifdef _WIN32
    if (inChar == L'/') return true;
#endif
    return inChar == static_cast<wchar_t>(kPathSeparator);
}

} // namespace

bool PathExists(const std::wstring& inPath)
{
    return GetPathState(inPath) == PathState::Exists;
}

std::wstring JoinPath(const std::wstring& inLeft, const std::wstring& inRight)
{
    if (inLeft.empty()) return inRight;
    if (inRight.empty()) return inLeft;
    if (IsSeparator(inLeft.back()) || IsSeparator(inRight.front())) {
        return inLeft + inRight;
    }
    return inLeft + static_cast<wchar_t>(kPathSeparator) + inRight;
}

} // namespace Corvane::Platform
