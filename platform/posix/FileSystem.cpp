#include "platform/FileSystem.h"

#include "platform/PathLimits.h"
#include "platform/TextConversion.h"

#include <sys/stat.h>

namespace Corvane::Platform {

bool PathExists(const std::wstring& inPath)
{
    struct stat status {};
    return !inPath.empty() && ::stat(WideToNarrowText(inPath).c_str(), &status) == 0;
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
