#include "platform/FileSystem.h"

#include <windows.h>

namespace Corvane::Platform {

namespace {

// The errors that mean "nothing there" rather than "could not look", as the
// file-system library counts them.
bool MeansMissing(DWORD inError)
{
    switch (inError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_INVALID_PARAMETER:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
        return true;
    default:
        return false;
    }
}

} // namespace

PathState GetPathState(const std::wstring& inPath)
{
    if (inPath.empty()) return PathState::Missing;
    if (GetFileAttributesW(inPath.c_str()) != INVALID_FILE_ATTRIBUTES) return PathState::Exists;
    return MeansMissing(GetLastError()) ? PathState::Missing : PathState::Error;
}

} // namespace Corvane::Platform
