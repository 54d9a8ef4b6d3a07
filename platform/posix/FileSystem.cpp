#include "platform/FileSystem.h"

#include "platform/PathLimits.h"
#include "platform/TextConversion.h"

#include <sys/stat.h>

#include <cerrno>

namespace Corvane::Platform {

PathState GetPathState(const std::wstring& inPath)
{
    struct stat status {};
    if (inPath.empty()) return PathState::Missing;
    if (::stat(WideToNarrowText(inPath).c_str(), &status) == 0) return PathState::Exists;
    return (errno == ENOENT || errno == ENOTDIR) ? PathState::Missing : PathState::Error;
}

bool PathExists(const std::wstring& inPath)
{
    return GetPathState(inPath) == PathState::Exists;
}

std::wstring JoinPath(const std::wstring& inLeft, const std::wstring& inRight)
{
    if (inLeft.empty()) return inRight;
    if (inRight.empty()) return inLeft;
    if (inLeft.back() == kPathSeparator || inRight.front() == kPathSeparator) {
        return inLeft + inRight;
    }
    return inLeft + static_cast<wchar_t>(kPathSeparator) + inRight;
}

} // namespace Corvane::Platform
