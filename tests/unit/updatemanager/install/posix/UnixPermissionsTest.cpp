// What the install code does with Unix permissions and devices, which exist
// only on POSIX systems.
#include "tests/support/TempDir.h"
#include "tests/unit/updatemanager/install/InstallTestSupport.h"
#include "updatemanager/src/install/ConfirmFile.h"
#include "updatemanager/src/install/Installer.h"
#include "updatemanager/src/install/ZipExtractor.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using namespace Corvane::UpdateManager;
using InstallTest::WriteZip;

namespace {

class UnixPermissionsTest : public ::testing::Test
{
protected:
    static fs::perms Permissions(const fs::path& inPath)
    {
        return fs::status(inPath).permissions() & fs::perms_mask;
    }

    TestSupport::TempDir mDir;
    InstallTest::LogCapture mLog;
};

} // namespace

TEST_F(UnixPermissionsTest, ZipEntriesGetTheirUnixModeWithoutSetUid)
{
    const fs::path zip = mDir.Path() / "package.zip";
    const fs::path target = mDir.Path() / "target";
    WriteZip(zip, {{"bin/", "", 040755},
                   {"bin/run.sh", "#!/bin/sh\n", 0104755}, // set-uid is dropped
                   {"bin/data", "data", 0100600},
                   {"doc/readme.txt", "read me", 0}});
    ZipExtractor extractor(target);
    ASSERT_TRUE(extractor.Extract(zip)) << extractor.Error();
    EXPECT_EQ(Permissions(target / "bin" / "run.sh"), static_cast<fs::perms>(0755));
    EXPECT_EQ(Permissions(target / "bin" / "data"), static_cast<fs::perms>(0600));
    EXPECT_EQ(Permissions(target / "doc" / "readme.txt") & fs::owner_exe, fs::no_perms)
        << "an entry from a DOS packer keeps the default mode";
}

TEST_F(UnixPermissionsTest, UnpackedPackageKeepsItsProgramsRunnable)
{
    Installer installer;
    installer.mInstallerPath = mDir.Path() / "package.zip";
    WriteZip(installer.mInstallerPath, {{"app/bin/run", "#!/bin/sh\n", 0100755}});
    installer.SetStatus(ProductStatus::InstallInProgress);
    installer.RunInstall();
    EXPECT_EQ(installer.Status(), ProductStatus::InstallComplete);
    EXPECT_NE(Permissions(mDir.Path() / "app" / "bin" / "run") & fs::owner_exe, fs::no_perms);
}

// The write reaches a full device only at its flush, where the JSON writer throws.
TEST_F(UnixPermissionsTest, AFullDiskAtTheConfirmFileFlushIsAFailedWriteWithNothingLeft)
{
    Installer installer;
    installer.mInstallerPath = mDir.Path() / "setup.exe";
    TestSupport::WriteFile(installer.mInstallerPath, "abc");
    const fs::path temporary = mDir.Path() / "setup.exe.confirm.tmp";
    fs::create_symlink("/dev/full", temporary);

    EXPECT_FALSE(WriteConfirmFile(installer, "", "", ""));

    EXPECT_FALSE(fs::exists(ConfirmPath(installer.mInstallerPath)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
}
