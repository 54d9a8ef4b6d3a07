// The uninstall action through the manager, with real uninstaller programs
// run by the install thread.
#include "Corvane/UpdateManager/UpdateManager.h"

#include "tests/integration/manager/ManagerTestSupport.h"
#include "tests/support/HostPaths.h"
#include "tests/support/TestData.h"
#include "tests/support/TestPaths.h"
#include "tests/unit/updatemanager/install/InstallTestSupport.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace fs = boost::filesystem;
using namespace Corvane::UpdateManager;
using InstallTest::Step;
using ManagerTest::Entry;
using ManagerTest::EventRecorder;
using ManagerTest::PumpUntil;
using Lines = std::vector<std::string>;

namespace {

const ProductKey kKey{"tool", "soft"};

class UninstallTest : public ManagerTest::ManagerFixture
{
protected:
    // Installed at the latest release, so up to date, with one uninstaller.
    UninstallTest()
    {
        Serve(kKey.sku, {Entry(kKey.sku, "2.1.0", sSite->Url("/files/tool.exe"))});
        mInfo.uninstaller = {mUninstaller.string()};
        mManager->AddListener(&mChanged);
        mManager->AddListener(&mFinished);
        mChanged.mReaction = [this](const ProductChangedEvent&) { mStatuses.push_back(Product().Status()); };
    }

    ProductDescription& Product() { return mManager->GetProduct(kKey); }

    LocalProductInfo mInfo = Info(kKey.sku, "2.1.0");
    // In a folder with a space: the path must reach the program as one argument.
    const fs::path mUninstaller = mTemp.Path() / "Tool Files" / ("unins000" + TestSupport::kProgramSuffix);
    std::unique_ptr<UpdateManager> mManager = MakeManager();
    EventRecorder<ProductChangedEvent> mChanged;
    EventRecorder<InstallFinishedEvent> mFinished;
    std::vector<ProductStatus> mStatuses; // at each ProductChangedEvent
};

struct OutcomeCase {
    const char* name;
    bool silent;
    int exitCode;          // of the uninstaller; -1: a file that is no program
    const char* run;       // the uninstaller's record of its arguments
    bool succeeded;        // as the finished event tells
    ProductStatus outcome; // when its installer comes back
    const char* errorText; // its start, after the uninstaller's path
    const char* version;   // installed, after the refresh
    ProductStatus after;
};

const OutcomeCase kOutcomeCases[] = {
    {"silent", true, 0, "run [/VERYSILENT] [/NORESTART]", true, ProductStatus::UninstallComplete, "", kNotInstalled,
     ProductStatus::UpdateNeeded},
    {"interactive", false, 0, "run", true, ProductStatus::UninstallComplete, "", kNotInstalled,
     ProductStatus::UpdateNeeded},
    {"failing", true, 3, "run [/VERYSILENT] [/NORESTART]", false, ProductStatus::Error, " failed with exit code 3\n",
     "2.1.0", ProductStatus::UpToDate},
    {"not startable", true, -1, "", false, ProductStatus::Error, " could not be started: error ", "2.1.0",
     ProductStatus::UpToDate},
};

} // namespace

// Each outcome is told by the finished event of an uninstall; a failure is an
// error with the uninstaller's exit code, not an uninstall left in progress.
TEST_F(UninstallTest, TheUninstallerRunsThroughTheInstallThreadAndItsOutcomeIsReported)
{
    for (const OutcomeCase& row : kOutcomeCases) {
        SCOPED_TRACE(row.name);
        const fs::path record = mTemp.Path() / (std::string(row.name) + ".txt");
        const fs::path go = mTemp.Path() / (std::string(row.name) + ".go");
        fs::remove_all(mUninstaller);
        fs::create_directories(mUninstaller.parent_path());
        if (row.exitCode < 0) {
            TestSupport::WriteFile(mUninstaller, "not a program\n");
        } else {
            const std::string code = std::to_string(row.exitCode);
            InstallTest::WriteScriptedInstaller(mUninstaller, {Step({"record", record.string()}),
                                                               Step({"wait", go.string()}),
                                                               Step({"exit", code, code})});
        }
        mManager->AddProduct(mInfo);
        mFinished.mEvents.clear();
        mStatuses.clear();

        ASSERT_TRUE(mManager->LaunchUninstall(kKey, row.silent));
        EXPECT_EQ(Product().Status(), ProductStatus::UninstallerStart);
        ASSERT_TRUE(PumpUntil(*mManager, [&] { return Product().Status() != ProductStatus::UninstallerStart; }));
        if (row.exitCode >= 0) {
            // The program waits: the uninstall is in progress, and a second one is refused.
            EXPECT_EQ(Product().Status(), ProductStatus::UninstallInProgress);
            std::string refusal;
            EXPECT_FALSE(mManager->LaunchUninstall(kKey, row.silent, &refusal));
            EXPECT_EQ(refusal, "Cannot uninstall tool while its status is uninstall in progress");
            TestSupport::WriteFile(go, "");
        }
        ASSERT_TRUE(PumpUntil(*mManager, [&] { return !mFinished.mEvents.empty(); }));

        ASSERT_EQ(mFinished.mEvents.size(), 1u);
        EXPECT_EQ(mFinished.mEvents[0].mKey, kKey);
        EXPECT_EQ(mFinished.mEvents[0].mSucceeded, row.succeeded);
        EXPECT_TRUE(mFinished.mEvents[0].mUninstall);
        ASSERT_FALSE(mStatuses.empty());
        EXPECT_EQ(mStatuses.back(), row.outcome);
        const std::string errorText = Product().mInstaller.mErrorText;
        if (*row.errorText == '\0') {
            EXPECT_EQ(errorText, "");
        } else {
            EXPECT_EQ(errorText.rfind("Uninstaller " + mUninstaller.string() + row.errorText, 0), 0u) << errorText;
        }
        EXPECT_EQ(Product().mLocalInfo.version, row.version);
        EXPECT_EQ(Product().Status(), row.after);
        EXPECT_EQ(fs::exists(record) ? TestSupport::ReadLines(record) : Lines(),
                  *row.run == '\0' ? Lines() : Lines{row.run});
    }
}

// On the command line: the uninstaller's path as one (quoted) argument, then
// the silent switches.
TEST_F(UninstallTest, TheSilentUninstallerGetsItsPathAndTheTwoSwitches)
{
    const fs::path record = mTemp.Path() / "argv.txt";
    fs::create_directories(mUninstaller.parent_path());
    fs::copy_file(TestPaths::ArgvRecorder(), mUninstaller);
    const TestSupport::ScopedEnvironment recordFile("ARGV_RECORD_FILE", record.string().c_str());
    mManager->AddProduct(mInfo);

    ASSERT_TRUE(mManager->LaunchUninstall(kKey, true));
    ASSERT_TRUE(PumpUntil(*mManager, [&] { return !mFinished.mEvents.empty(); }));

    EXPECT_TRUE(mFinished.mEvents[0].mSucceeded);
    EXPECT_EQ(TestSupport::ReadLines(record), (Lines{mUninstaller.string(), "/VERYSILENT", "/NORESTART"}));
}

// An uninstaller that has ended leaves its installer in the install thread's
// finished queue: until the pair takes it back, it is not pushed again.
TEST_F(UninstallTest, AnEndedUninstallIsNotLaunchedAgainBeforeItsInstallerComesBack)
{
    fs::create_directories(mUninstaller.parent_path());
    InstallTest::WriteScriptedInstaller(mUninstaller, {});
    mManager->AddProduct(mInfo);
    ASSERT_TRUE(mManager->LaunchUninstall(kKey, true));
    mManager->UpdateProductStates();
    const Installer& installer = Product().mInstaller;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (installer.Status() != ProductStatus::UninstallComplete || installer.mBusy) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::string refusal;
    EXPECT_FALSE(mManager->LaunchUninstall(kKey, true, &refusal));

    EXPECT_EQ(refusal, "Cannot uninstall tool while its status is uninstall complete");
    ASSERT_TRUE(PumpUntil(*mManager, [&] { return !mFinished.mEvents.empty(); }));
    EXPECT_TRUE(mFinished.mEvents[0].mSucceeded);
}

// Without an uninstaller the scan found, nothing is started and the status stays.
TEST_F(UninstallTest, AnUninstallIsRefusedWithItsReasonUnlessTheScanFoundAnUninstaller)
{
    fs::create_directories(mUninstaller.parent_path());
    TestSupport::WriteFile(mUninstaller, "");
    const struct {
        const char* name;
        std::function<void(LocalProductInfo&)> change;
        ProductKey key;
        const char* refusal;
    } cases[] = {
        {"none listed", [](LocalProductInfo& ioInfo) { ioInfo.uninstaller.clear(); }, kKey,
         "No uninstaller found for tool"},
        {"missing", [this](LocalProductInfo& ioInfo) { ioInfo.uninstaller = {(mTemp.Path() / "gone").string()}; },
         kKey, "No uninstaller found for tool"},
        {"not installed", [](LocalProductInfo& ioInfo) { ioInfo.version = kNotInstalled; }, kKey,
         "No uninstaller found for tool"},
        {"below the lowest version", [](LocalProductInfo& ioInfo) { ioInfo.uninstaller_min_version = "3.0"; },
         kKey, "No uninstaller found for tool"},
        {"unknown product", [](LocalProductInfo&) {}, ProductKey{"ghost", "soft"},
         "Could not find product info for ghost"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        LocalProductInfo info = mInfo;
        row.change(info);
        mManager->AddProduct(info);
        const ProductStatus before = Product().Status();
        std::string refusal;

        EXPECT_FALSE(mManager->LaunchUninstall(row.key, true, &refusal));

        EXPECT_EQ(refusal, row.refusal);
        EXPECT_EQ(Product().Status(), before);
    }
    // The reason is optional; a found uninstaller is taken.
    mManager->AddProduct(mInfo);
    EXPECT_TRUE(mManager->LaunchUninstall(kKey, true));
    EXPECT_EQ(Product().mInstaller.mUninstallerPath, mUninstaller);
}
