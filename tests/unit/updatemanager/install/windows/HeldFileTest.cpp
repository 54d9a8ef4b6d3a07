// Files held open without sharing by another program for about a second, as
// scanners and indexers do on Windows, while the engine renames, starts or
// deletes them: each call waits for the file and succeeds.
#include "common/RetriedFileCalls.h"
#include "platform/ProcessOverlay.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/unit/updatemanager/install/InstallTestSupport.h"
#include "updatemanager/src/install/ConfirmFile.h"
#include "updatemanager/src/install/Installer.h"
#include "Corvane/UpdateManager/UpdateManager.h"
#include "updatemanager/src/manager/ProductDescription.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <thread>

namespace fs = boost::filesystem;
using namespace Corvane::UpdateManager;

namespace {

// Runs the file holder on a file for about a second, from the moment Hold
// returns until it is dropped.
class FileHold
{
public:
    FileHold(const fs::path& inFile, const fs::path& inReady)
        : mThread([inFile, inReady] {
            Corvane::Platform::SpawnAndWait(
                TestPaths::FileHolder(), {TestPaths::FileHolder(), "\"" + inFile.string() + "\"", "1000",
                                   "\"" + inReady.string() + "\""});
        })
    {
        mHeld = !TestSupport::WaitForLines(inReady, 1).empty();
    }
    ~FileHold() { mThread.join(); }
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

    bool Held() const { return mHeld; }

private:
    std::thread mThread;
    bool mHeld = false;
};

class HeldFileTest : public ::testing::Test
{
protected:
    HeldFileTest()
    {
        InstallTest::WriteFakeInstaller(mSetup, mRecord, 0, 1);
        mInstaller.mInstallerPath = mSetup;
        mInstaller.mSilent = true;
    }

    TestSupport::TempDir mDir;
    const fs::path mSetup = mDir.Path() / "setup.exe";
    const fs::path mRecord = mDir.Path() / "runs.txt";
    const fs::path mReady = mDir.Path() / "held.txt";
    Installer mInstaller;
    InstallTest::LogCapture mLog;
};

} // namespace

TEST_F(HeldFileTest, ConfirmFileReplacesAHeldOne)
{
    TestSupport::WriteFile(ConfirmPath(mSetup), "old");
    const FileHold hold(ConfirmPath(mSetup), mReady);
    ASSERT_TRUE(hold.Held()) << "the holder never held the confirm file";
    EXPECT_TRUE(WriteConfirmFile(mInstaller, "", ".exe", ""));
    EXPECT_NE(TestSupport::ReadFile(ConfirmPath(mSetup)), "old");
    EXPECT_TRUE(CheckConfirmFile(mSetup, ConfirmPath(mSetup)));
}

TEST_F(HeldFileTest, HeldInstallerStartsOnceReleased)
{
    const FileHold hold(mSetup, mReady);
    ASSERT_TRUE(hold.Held()) << "the holder never held the installer";
    mInstaller.SetStatus(ProductStatus::InstallInProgress);
    mInstaller.RunInstall();
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallComplete) << mLog.All();
    EXPECT_EQ(TestSupport::ReadLines(mRecord), (std::vector<std::string>{"run [/VERYSILENT] [/NORESTART]"}));
}

// The window cancels the download once the install is complete, which
// deletes the installer and its confirm file.
TEST_F(HeldFileTest, HeldInstallerIsDeletedAfterTheInstall)
{
    UpdateManager manager("", "http://127.0.0.1:9", {});
    LocalProductInfo info;
    info.sku = "sku1";
    info.type = kDefaultProductType;
    info.version = "1.0";
    manager.AddProduct(info);
    const ProductKey key{info.sku, info.type};
    manager.GetProduct(key).mInstaller.mInstallerPath = mSetup;
    TestSupport::WriteFile(ConfirmPath(mSetup), "{}");

    const FileHold hold(mSetup, mReady);
    ASSERT_TRUE(hold.Held()) << "the holder never held the installer";
    EXPECT_TRUE(manager.CancelDownload(key)) << mLog.All();
    EXPECT_FALSE(fs::exists(mSetup));
    EXPECT_FALSE(fs::exists(ConfirmPath(mSetup)));
}
