#include "platform/KnownFolders.h"
#include "platform/TextConversion.h"

#include "tests/support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

using namespace Corvane::Platform;
using TestSupport::ScopedEnvironment;
using TestSupport::TempDir;

namespace {
std::string Folder(KnownFolder inFolder)
{
    std::wstring wide;
    if (!GetKnownFolder(inFolder, wide)) {
        return "<failed>";
    }
    std::string narrow;
    unsigned long error = 0;
    WideToNarrow(wide, 4096, narrow, error);
    return narrow;
}
} // namespace

class KnownFoldersTest : public ::testing::Test
{
protected:
    TempDir mHome;
    ScopedEnvironment mHomeVariable{"HOME", mHome.Path().c_str()};
    ScopedEnvironment mConfig{"XDG_CONFIG_HOME", nullptr};
    ScopedEnvironment mDownload{"XDG_DOWNLOAD_DIR", nullptr};
    ScopedEnvironment mState{"XDG_STATE_HOME", nullptr};
};

TEST_F(KnownFoldersTest, DownloadsDefaultsToHomeDownloads)
{
    EXPECT_EQ(Folder(KnownFolder::Profile), mHome.Path().string());
    EXPECT_EQ(Folder(KnownFolder::Downloads), mHome.Path().string() + "/Downloads");
}

TEST_F(KnownFoldersTest, DownloadsFollowsTheUserDirsFile)
{
    boost::filesystem::create_directories(mHome.Path() / ".config");
    TestSupport::WriteFile(mHome.Path() / ".config/user-dirs.dirs",
                           "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/T\xC3\xA9l\xC3\xA9\"\n");
    EXPECT_EQ(Folder(KnownFolder::Downloads), mHome.Path().string() + "/T\xC3\xA9l\xC3\xA9");
}

TEST_F(KnownFoldersTest, EnvironmentOverridesWin)
{
    ScopedEnvironment download("XDG_DOWNLOAD_DIR", "/srv/dl");
    ScopedEnvironment programData("ProgramData", "/srv/pd/");
    ScopedEnvironment programFiles("ProgramW6432", nullptr);
    EXPECT_EQ(Folder(KnownFolder::Downloads), "/srv/dl");
    EXPECT_EQ(Folder(KnownFolder::ProgramData), "/srv/pd/");
    EXPECT_EQ(Folder(KnownFolder::ProgramFilesX64), "/opt");
}

TEST_F(KnownFoldersTest, LocalAppDataIsTheXdgStateFolder)
{
    EXPECT_EQ(Folder(KnownFolder::LocalAppData), mHome.Path().string() + "/.local/state");
    {
        ScopedEnvironment relative("XDG_STATE_HOME", "state");
        EXPECT_EQ(Folder(KnownFolder::LocalAppData), mHome.Path().string() + "/.local/state");
    }
    ScopedEnvironment state("XDG_STATE_HOME", "/srv/state");
    EXPECT_EQ(Folder(KnownFolder::LocalAppData), "/srv/state");
}
