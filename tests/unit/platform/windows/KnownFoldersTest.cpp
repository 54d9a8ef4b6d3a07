#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "platform/TextConversion.h"

#include <gtest/gtest.h>

using namespace Corvane::Platform;

namespace {

std::string Folder(KnownFolder inFolder)
{
    std::wstring wide;
    if (!GetKnownFolder(inFolder, wide)) return "<failed>";
    return WideToNarrowText(wide);
}

std::string Variable(const char* inName)
{
    std::string value;
    return GetEnvironmentValue(inName, value) ? value : "<unset>";
}

struct FolderVariable {
    KnownFolder folder;
    const char* variable;
};

void PrintTo(const FolderVariable& inCase, std::ostream* ioOut) { *ioOut << inCase.variable; }

class KnownFolderOfWindows : public ::testing::TestWithParam<FolderVariable> {};

} // namespace

// The system names these folders in the environment of every process too.
TEST_P(KnownFolderOfWindows, AgreesWithTheSystemsEnvironment)
{
    const std::string folder = Folder(GetParam().folder);
    EXPECT_EQ(folder, Variable(GetParam().variable));
    EXPECT_TRUE(PathExists(NarrowToWide(folder))) << folder;
}

INSTANTIATE_TEST_SUITE_P(Folders, KnownFolderOfWindows, ::testing::Values(
    FolderVariable{KnownFolder::Profile, "USERPROFILE"},
    FolderVariable{KnownFolder::ProgramData, "ProgramData"},
    FolderVariable{KnownFolder::ProgramFilesX64, "ProgramW6432"},
    FolderVariable{KnownFolder::ProgramFilesX86, "ProgramFiles(x86)"},
    FolderVariable{KnownFolder::LocalAppData, "LOCALAPPDATA"}));

TEST(KnownFolders, DownloadsLieInTheProfileByDefault)
{
    EXPECT_EQ(Folder(KnownFolder::Downloads), Folder(KnownFolder::Profile) + "\\Downloads");
}
