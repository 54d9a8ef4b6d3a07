// Drives the manager exactly as the updater window does, against a resources
// site whose installer is a real program that records its arguments.
#include "updatemanager/src/manager/UpdateManager.h"

#include "updatemanager/src/download/FileChecksum.h"
#include "tests/integration/manager/ManagerTestSupport.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using namespace Corvane::UpdateManager;
using ManagerTest::Entry;
using ManagerTest::EventRecorder;

namespace {

// The window's reactions to product changes, without the window.
class HeadlessWindow : public Corvane::IEventListener<ProductChangedEvent>
{
public:
    HeadlessWindow(UpdateManager& ioManager, const ProductKey& inKey) : mManager(ioManager), mKey(inKey) {}

    void OnEvent(const ProductChangedEvent& inEvent) override
    {
        if (inEvent.mKey != mKey) {
            return;
        }
        switch (mManager.GetProduct(mKey).Status()) {
        case ProductStatus::DownloadPaused:
        case ProductStatus::DownloadInterrupted:
            mFinished = ++mPauseRetries > 5;
            if (!mFinished) {
                mManager.LaunchDownload(mKey, false);
            }
            break;
        case ProductStatus::DownloadError:
        case ProductStatus::Error:
            mFinished = true;
            break;
        case ProductStatus::InstallerAvailable:
            if (!mInstallLaunched) {
                mInstallLaunched = true;
                mManager.LaunchInstall(mKey, true);
            }
            break;
        case ProductStatus::InstallComplete:
            mManager.CancelDownload(mKey);
            mSucceeded = true;
            mFinished = true;
            break;
        default:
            break;
        }
    }

    UpdateManager& mManager;
    ProductKey mKey;
    int mPauseRetries = 0;
    bool mInstallLaunched = false;
    bool mSucceeded = false;
    bool mFinished = false;
};

} // namespace

class EndToEndTest : public ManagerTest::ManagerFixture
{
protected:
    EndToEndTest()
        : mRecordFile(mTemp.Path() / "argv.txt"), mRecordEnvironment("ARGV_RECORD_FILE", mRecordFile.c_str())
    {
    }

    // Publishes the recorder program as the latest release of the sku.
    void Publish(const std::string& inSku, const std::string& inChecksum = "", const std::string& inExtraMembers = "")
    {
        fs::create_directories(sSite->Root() / "files");
        fs::copy_file(ARGV_RECORDER_PATH, sSite->Root() / "files" / (inSku + ".exe"),
                      fs::copy_option::overwrite_if_exists);
        const fs::path published = sSite->Root() / "files" / (inSku + ".exe");
        const std::string checksum = inChecksum.empty() ? ComputeFileChecksum(published) : inChecksum;
        Serve(inSku, {Entry(inSku, "2.1.0", sSite->Url("/files/" + inSku + ".exe"),
                            "\"size\": " + std::to_string(FileSizeOrZero(published)) + ", \"checksum\": \""
                                + checksum + "\"" + inExtraMembers)});
    }

    // Start, then the 50 ms timer until the window would quit.
    void Run(UpdateManager& ioManager, HeadlessWindow& ioWindow, const std::string& inPrefsPath = "")
    {
        LocalProductInfo info = Info(ioWindow.mKey.sku);
        info.prefs_path = inPrefsPath;
        ioManager.AddProduct(info);
        ioManager.AddListener(&ioWindow);
        ioManager.AddListener(&mFinishedInstalls);
        const ProductStatus status = ioManager.GetProduct(ioWindow.mKey).Status();
        if (status == ProductStatus::Unknown || status == ProductStatus::Error
            || !ioManager.LaunchDownload(ioWindow.mKey, true)) {
            return;
        }
        ASSERT_TRUE(ManagerTest::PumpUntil(ioManager, [&] {
            return ioWindow.mFinished && (!ioWindow.mSucceeded || !mFinishedInstalls.mEvents.empty());
        }));
        ioManager.RemoveListener(&ioWindow);
    }

    fs::path mRecordFile;
    TestSupport::ScopedEnvironment mRecordEnvironment;
    EventRecorder<InstallFinishedEvent> mFinishedInstalls;
};

TEST_F(EndToEndTest, TheLatestReleaseIsDownloadedVerifiedAndInstalledSilently)
{
    Publish("e2e");
    UpdateManager manager("", sSite->Url(), {});
    HeadlessWindow window(manager, ProductKey{"e2e", "soft"});

    Run(manager, window);

    EXPECT_TRUE(window.mSucceeded);
    const fs::path installer = Downloads() / "e2e.exe";
    EXPECT_EQ(TestSupport::ReadLines(mRecordFile),
              (std::vector<std::string>{installer.string(), "/VERYSILENT", "/NORESTART"}));
    EXPECT_FALSE(fs::exists(installer));
    EXPECT_FALSE(fs::exists(Downloads() / "e2e.exe.confirm"));
    ASSERT_EQ(mFinishedInstalls.mEvents.size(), 1u);
    EXPECT_TRUE(mFinishedInstalls.mEvents[0].mSucceeded);
    EXPECT_FALSE(mFinishedInstalls.mEvents[0].mUninstall);
    for (const char* line : {"State for product e2e (soft) switch from download in progress to installer available",
                             "State for product e2e (soft) switch from installer start to install in progress",
                             "Installation of e2e complete with status ",
                             "Install of product 'soft/e2e' succeeded with new status "}) {
        EXPECT_TRUE(mLog.Contains(line)) << line;
    }
}

TEST_F(EndToEndTest, OverHttpsTheSameUpdateSucceeds)
{
    Publish("e2e-tls");
    UpdateManager manager("", sSite->Server().HttpsUrl(""), {});
    HeadlessWindow window(manager, ProductKey{"e2e-tls", "soft"});

    Run(manager, window);

    EXPECT_TRUE(window.mSucceeded);
    EXPECT_EQ(TestSupport::ReadLines(mRecordFile).size(), 3u);
}

TEST_F(EndToEndTest, AnUnreachableServerLeavesTheProductUnknown)
{
    const std::uint16_t closedPort = TestSupport::FreePort("127.0.0.1");
    UpdateManager manager("", "http://127.0.0.1:" + std::to_string(closedPort), {});
    HeadlessWindow window(manager, ProductKey{"offline", "soft"});

    Run(manager, window);

    EXPECT_EQ(manager.GetProduct(window.mKey).Status(), ProductStatus::Unknown);
    EXPECT_TRUE(mLog.Contains(" Could not connect to resources server."));
    EXPECT_FALSE(manager.LaunchDownload(window.mKey, true));
    EXPECT_TRUE(fs::is_empty(Downloads()));
    EXPECT_FALSE(fs::exists(mRecordFile));
}

TEST_F(EndToEndTest, AWrongChecksumEndsInADownloadErrorWithNothingRun)
{
    Publish("tampered", "0123456789abcdef0123456789abcdef");
    UpdateManager manager("", sSite->Url(), {});
    HeadlessWindow window(manager, ProductKey{"tampered", "soft"});

    Run(manager, window);

    EXPECT_FALSE(window.mSucceeded);
    EXPECT_EQ(manager.GetProduct(window.mKey).Status(), ProductStatus::DownloadError);
    EXPECT_TRUE(mLog.Contains("State for product tampered (soft) switch from download in progress to download error"));
    EXPECT_FALSE(fs::exists(Downloads() / "tampered.exe"));
    EXPECT_FALSE(fs::exists(Downloads() / "tampered.exe.confirm"));
    EXPECT_FALSE(fs::exists(mRecordFile));
    EXPECT_TRUE(mFinishedInstalls.mEvents.empty());
}

// The disk fills up with the download: the confirm file's write fails at its
// flush. The download has failed; nothing claims it is complete, nothing runs.
TEST_F(EndToEndTest, AConfirmFileThatCannotBeWrittenFailsTheDownload)
{
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    Publish("full-disk");
    const fs::path temporary = Downloads() / "full-disk.exe.confirm.tmp";
    fs::create_symlink("/dev/full", temporary);
    UpdateManager manager("", sSite->Url(), {});
    HeadlessWindow window(manager, ProductKey{"full-disk", "soft"});

    Run(manager, window);

    EXPECT_TRUE(window.mFinished);
    EXPECT_FALSE(window.mSucceeded);
    EXPECT_EQ(manager.GetProduct(window.mKey).Status(), ProductStatus::DownloadError);
    EXPECT_FALSE(fs::exists(Downloads() / "full-disk.exe.confirm"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
    EXPECT_FALSE(fs::exists(mRecordFile));
}

// Components or the main installer: chosen when the download starts, which is
// before the install is made silent. With a forced component, or one already
// installed, the silent install must still run the installer it downloaded.
TEST_F(EndToEndTest, TheSilentInstallRunsWhatWasDownloaded)
{
    const TestSupport::TempDir prefs;
    fs::create_directories(prefs.Path() / "Install");
    TestSupport::WriteFile(prefs.Path() / "Install" / "addon.info", "addon\ninstalled-hash\n");
    for (const std::string hash : {"force", "installed-hash"}) {
        const std::string sku = hash == "force" ? "forced-part" : "current-part";
        Publish(sku, "", ", \"components\": [{\"name\": \"addon\", \"kind\": \"addon\", \"checksum\": "
                         "\"0123456789abcdef0123456789abcdef\", \"hash\": \"" + hash + "\", \"size\": 10, "
                         "\"permalink\": \"" + sSite->Url("/files/addon.bin") + "\"}]");
        UpdateManager manager("", sSite->Url(), {});
        HeadlessWindow window(manager, ProductKey{sku, "soft"});

        Run(manager, window, prefs.Path().string());

        EXPECT_TRUE(window.mSucceeded) << sku;
        const fs::path installer = Downloads() / (sku + ".exe");
        EXPECT_EQ(TestSupport::ReadLines(mRecordFile),
                  (std::vector<std::string>{installer.string(), "/VERYSILENT", "/NORESTART"})) << sku;
        EXPECT_FALSE(fs::exists(installer)) << sku;
        fs::remove(mRecordFile);
    }
}
