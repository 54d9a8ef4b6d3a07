#include "platform/KnownFolders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace Corvane::Platform {

namespace {

const KNOWNFOLDERID& FolderId(KnownFolder inFolder)
{
    switch (inFolder) {
    case KnownFolder::Profile: return FOLDERID_Profile;
    case KnownFolder::Downloads: return FOLDERID_Downloads;
    case KnownFolder::ProgramData: return FOLDERID_ProgramData;
    case KnownFolder::ProgramFilesX64: return FOLDERID_ProgramFilesX64;
    case KnownFolder::ProgramFilesX86: return FOLDERID_ProgramFilesX86;
    case KnownFolder::LocalAppData: return FOLDERID_LocalAppData;
    }
    return FOLDERID_Profile;
}

} // namespace

// No flags and no user token: the calling user's folder as the system knows it.
bool GetKnownFolder(KnownFolder inFolder, std::wstring& outPath)
{
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FolderId(inFolder), 0, nullptr, &path);
    const bool found = SUCCEEDED(result) && path != nullptr && path[0] != L'\0';
    if (found) {
        outPath = path;
    }
    CoTaskMemFree(path); // owned by the caller even when the call fails
    return found;
}

} // namespace Corvane::Platform
