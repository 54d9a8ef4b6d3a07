#include "tests/support/KnownFolderValues.h"

#include "platform/KnownFolders.h"
#include "platform/TextConversion.h"

#include <stdexcept>

namespace TestSupport {

namespace {

using Corvane::Platform::KnownFolder;

std::string Folder(KnownFolder inFolder)
{
    std::wstring wide;
    if (!Corvane::Platform::GetKnownFolder(inFolder, wide)) {
        throw std::runtime_error("a known folder cannot be named");
    }
    return Corvane::Platform::WideToNarrowText(wide);
}

} // namespace

KnownFolderValues::KnownFolderValues()
{
#ifndef _WIN32
    for (const auto& [name, value] : {std::pair{"HOME", "/home/u"}, std::pair{"ProgramData", "/data"},
                                      std::pair{"ProgramW6432", "/pf64"}, std::pair{"ProgramFiles(x86)", "/pf86"}}) {
        mStandIns.push_back(std::make_unique<ScopedEnvironment>(name, value));
    }
#endif
    profile = Folder(KnownFolder::Profile);
    programData = Folder(KnownFolder::ProgramData);
    programFiles64 = Folder(KnownFolder::ProgramFilesX64);
    programFiles86 = Folder(KnownFolder::ProgramFilesX86);
}

} // namespace TestSupport
