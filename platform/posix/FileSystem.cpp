#include "platform/FileSystem.h"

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

} // namespace Corvane::Platform
