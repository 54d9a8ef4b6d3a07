// Folder placeholders over the POSIX backend's stand-ins for known folders,
// which come from the environment.
#include "updatemanager/src/scanner/ExpandFolderPlaceholders.h"

#include "tests/support/KnownFolderValues.h"

#include <gtest/gtest.h>

using Corvane::UpdateManager::ExpandFolderPlaceholders;
using TestSupport::ScopedEnvironment;

class FolderStandIns : public ::testing::Test
{
protected:
    TestSupport::KnownFolderValues mFolders; // ProgramData: /data
    ScopedEnvironment mDrive{"SystemDrive", "C:"};
};

TEST_F(FolderStandIns, InsertedFoldersAreNotExpandedAgain)
{
    ScopedEnvironment home("HOME", "/x<data>");
    EXPECT_EQ(ExpandFolderPlaceholders("<user>/<data>"), "/x<data>//data");
}

// A folder name the narrow code page cannot hold makes the lookup fail.
TEST_F(FolderStandIns, ProgramFiles64FallsBackToTheSystemDrive)
{
    ScopedEnvironment unusable("ProgramW6432", "/\xff");
    EXPECT_EQ(ExpandFolderPlaceholders("<pf64>/V"), "C:/Program Files/V");
    ScopedEnvironment noDrive("SystemDrive", "");
    EXPECT_EQ(ExpandFolderPlaceholders("<pf64>/V"), "<pf64>/V");
}
