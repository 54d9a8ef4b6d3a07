// Drives the manager through the updater's own UpdateDriver, as the window
// does, against a resources site whose installer is a real program that
// records its arguments.
#include "app/UpdateDriver.h"
#include "app/UpdateEngine.h"
#include "Corvane/UpdateManager/UpdateManager.h"

#include "Corvane/UpdateManager/FileChecksum.h"
#include "tests/integration/manager/ManagerTestSupport.h"
#include "tests/support/Capability.h"
#include "tests/support/FaultServer.h"
#include "tests/support/TestData.h"
#include "tests/support/TestPaths.h"
#include "tests/unit/updatemanager/trust/TrustTestSupport.h"
#include "updatemanager/src/trust/AnswerTrust.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace fs = boost::filesystem;
using namespace Corvane::UpdateManager;
using Corvane::Updater::UpdateDisplay;
using Corvane::Updater::UpdateDriver;
using ManagerTest::Entry;
using ManagerTest::EventRecorder;
using TestSupport::FaultServer;

namespace {

// The window's part without the window: keeps what the driver shows.
class RecordingDisplay : public UpdateDisplay
{
public:
    void ShowStatusText(const std::string& inText) override { mTexts.push_back(inText); }
    void ShowProgress(double inProgress) override { mProgress = inProgress; }
    void ShowInstallFailed() override { mInstallFailedShown = true; }
    void EndRun() override { mEnded = true; }
    void YieldToInstaller() override { mYielded = true; }

    std::string LastText() const { return mTexts.empty() ? "" : mTexts.back(); }

    std::vector<std::string> mTexts;
    double mProgress = 0.0;
    bool mInstallFailedShown = false;
    bool mEnded = false;
    bool mYielded = false;
};

} // namespace

class EndToEndTest : public ManagerTest::ManagerFixture
{
protected:
    EndToEndTest()
        : mRecordFile(mTemp.Path() / "argv.txt"), mRecordEnvironment("ARGV_RECORD_FILE", mRecordFile.c_str())
    {
    }

    static constexpr std::size_t kPadding = 512 * 1024;

    // Publishes the recorder program as the latest release of the sku, at
    // inServer (the site by default) under /files/SKU.exe.
    void Publish(const std::string& inSku, const std::string& inChecksum = "", const std::string& inExtraMembers = "",
                 const std::string& inServer = "")
    {
        fs::create_directories(sSite->Root() / "files");
        const fs::path published = sSite->Root() / "files" / (inSku + ".exe");
        fs::copy_file(mInstallerProgram, published, fs::copy_option::overwrite_if_exists);
        // Bytes after the program change nothing when it runs, and give the
        // transfer room to be cut several times.
        std::ofstream(published.string(), std::ios::binary | std::ios::app) << TestSupport::PatternBytes(kPadding);
        const std::string checksum = inChecksum.empty() ? ComputeFileChecksum(published) : inChecksum;
        const std::string permalink = inServer.empty() ? sSite->Url("/files/" + inSku + ".exe")
                                                       : inServer + "/files/" + inSku + ".exe";
        Serve(inSku, {Entry(inSku, "2.1.0", permalink,
                            "\"size\": " + std::to_string(FileSizeOrZero(published)) + ", \"checksum\": \""
                                + checksum + "\"" + inExtraMembers)});
    }

    std::string PublishedContent(const std::string& inSku) const
    {
        return TestSupport::ReadFile(sSite->Root() / "files" / (inSku + ".exe"));
    }

    // Start, then a tick every 50 ms as the window's timer, until the driver
    // ends the run, or asks the user after a failed install.
    UpdateDriver::StartResult Run(UpdateDriver& ioDriver, const std::string& inPrefsPath = "")
    {
        LocalProductInfo info = Corvane::Updater::UpdatedProductInfo(ioDriver.Key());
        info.prefs_path = inPrefsPath;
        const UpdateDriver::StartResult result = ioDriver.Start(info);
        if (result != UpdateDriver::StartResult::Abandoned) {
            TickUntil(ioDriver, [this] { return mDisplay.mEnded || mDisplay.mInstallFailedShown; },
                      "the run neither ended nor showed a failed install");
        }
        return result;
    }

    void TickUntil(UpdateDriver& ioDriver, const std::function<bool()>& inDone, const char* inWhatNeverCame)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!inDone()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << inWhatNeverCame << "; last text: " << mDisplay.LastText();
            std::this_thread::sleep_for(std::chrono::milliseconds(UpdateDriver::kTickIntervalMs));
            ioDriver.Tick();
        }
    }

    std::unique_ptr<UpdateManager> Manager(const std::string& inServer = "")
    {
        auto manager = std::make_unique<UpdateManager>("", inServer.empty() ? sSite->Url() : inServer,
                                                       std::map<std::string, std::string>{});
        manager->AddListener(&mFinishedInstalls);
        return manager;
    }

    // An installer that notes its start in the record file, waits for the
    // release file, and notes its end.
    fs::path WaitingInstaller() const
    {
        const fs::path script = mTemp.Path() / "waiting-installer.sh";
        TestSupport::WriteFile(script, "#!/bin/sh\necho started >> '" + mRecordFile.string() + "'\n"
                                       "while [ ! -e '" + mReleaseFile.string() + "' ]; do sleep 0.02; done\n"
                                       "echo ended >> '" + mRecordFile.string() + "'\nexit 0\n");
        fs::permissions(script, fs::owner_all);
        return script;
    }

    fs::path mInstallerProgram = TestPaths::ArgvRecorder(); // what Publish publishes
    fs::path mRecordFile;
    fs::path mReleaseFile = mTemp.Path() / "release";
    TestSupport::ScopedEnvironment mRecordEnvironment;
    EventRecorder<InstallFinishedEvent> mFinishedInstalls;
    RecordingDisplay mDisplay;
};

TEST_F(EndToEndTest, TheLatestReleaseIsDownloadedVerifiedAndInstalledSilently)
{
    Publish("e2e");
    auto manager = Manager();
    UpdateDriver driver(*manager, ProductKey{"e2e", "soft"}, mDisplay);

    EXPECT_EQ(Run(driver), UpdateDriver::StartResult::Downloading);

    EXPECT_TRUE(mDisplay.mEnded);
    EXPECT_TRUE(driver.Relaunch());
    EXPECT_TRUE(driver.UpdateSucceeded());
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
    auto manager = Manager(sSite->Server().HttpsUrl(""));
    UpdateDriver driver(*manager, ProductKey{"e2e-tls", "soft"}, mDisplay);

    Run(driver);

    EXPECT_TRUE(driver.UpdateSucceeded());
    EXPECT_EQ(TestSupport::ReadLines(mRecordFile).size(), 3u);
}

TEST_F(EndToEndTest, AnUnreachableServerAbandonsTheUpdateBeforeAnyDownload)
{
    const std::uint16_t closedPort = TestSupport::FreePort("127.0.0.1");
    auto manager = Manager("http://127.0.0.1:" + std::to_string(closedPort));
    UpdateDriver driver(*manager, ProductKey{"offline", "soft"}, mDisplay);

    EXPECT_EQ(Run(driver), UpdateDriver::StartResult::Abandoned);

    EXPECT_EQ(manager->GetProduct(driver.Key()).Status(), ProductStatus::Unknown);
    EXPECT_TRUE(mLog.Contains(" Could not connect to resources server."));
    EXPECT_FALSE(driver.Relaunch());
    EXPECT_TRUE(fs::is_empty(Downloads()));
    EXPECT_FALSE(fs::exists(mRecordFile));
}

TEST_F(EndToEndTest, AWrongChecksumFailsTheUpdateWithNothingRun)
{
    Publish("tampered", "0123456789abcdef0123456789abcdef");
    auto manager = Manager();
    UpdateDriver driver(*manager, ProductKey{"tampered", "soft"}, mDisplay);

    Run(driver);

    EXPECT_TRUE(mDisplay.mEnded);
    EXPECT_EQ(mDisplay.LastText(), "Update failed.");
    EXPECT_TRUE(driver.Relaunch());
    EXPECT_FALSE(driver.UpdateSucceeded());
    EXPECT_EQ(manager->GetProduct(driver.Key()).Status(), ProductStatus::DownloadError);
    EXPECT_FALSE(fs::exists(Downloads() / "tampered.exe"));
    EXPECT_FALSE(fs::exists(Downloads() / "tampered.exe.confirm"));
    EXPECT_FALSE(fs::exists(mRecordFile));
    EXPECT_TRUE(mFinishedInstalls.mEvents.empty());
}

// The disk fills up with the download: the confirm file's write fails at its
// flush. The download has failed; nothing claims it is complete, nothing runs.
TEST_F(EndToEndTest, AConfirmFileThatCannotBeWrittenFailsTheDownload)
{
    REQUIRE_CAPABILITY(fs::exists("/dev/full"), "no /dev/full on this system");
    Publish("full-disk");
    const fs::path temporary = Downloads() / "full-disk.exe.confirm.tmp";
    fs::create_symlink("/dev/full", temporary);
    auto manager = Manager();
    UpdateDriver driver(*manager, ProductKey{"full-disk", "soft"}, mDisplay);

    Run(driver);

    EXPECT_TRUE(driver.Finished());
    EXPECT_TRUE(driver.Relaunch());
    EXPECT_FALSE(driver.UpdateSucceeded());
    EXPECT_EQ(manager->GetProduct(driver.Key()).Status(), ProductStatus::DownloadError);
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
        auto manager = Manager();
        mDisplay = RecordingDisplay();
        UpdateDriver driver(*manager, ProductKey{sku, "soft"}, mDisplay);

        Run(driver, prefs.Path().string());

        EXPECT_TRUE(driver.UpdateSucceeded()) << sku;
        const fs::path installer = Downloads() / (sku + ".exe");
        EXPECT_EQ(TestSupport::ReadLines(mRecordFile),
                  (std::vector<std::string>{installer.string(), "/VERYSILENT", "/NORESTART"})) << sku;
        EXPECT_FALSE(fs::exists(installer)) << sku;
        fs::remove(mRecordFile);
    }
}

// Only retries that got no further than any attempt before count: seven cuts,
// each after new bytes, still end in a complete update, while cuts that never
// pass the first one run out after five restarts.
TEST_F(EndToEndTest, OnlyRetriesWithoutProgressRunOut)
{
    struct Case {
        const char* sku;
        bool progressEachTime;
        bool succeeds;
    };
    for (const Case& c : {Case{"flaky", true, true}, Case{"stuck", false, false}}) {
        FaultServer faults;
        Publish(c.sku, "", "", faults.Url(""));
        const std::string content = PublishedContent(c.sku);
        constexpr std::size_t kOverlap = 32768; // a resume asks again for the file's last 32 KiB
        const std::size_t perConnection = content.size() / 10;
        ASSERT_GT(perConnection, kOverlap) << "the installer is too small to be cut ten times";
        std::vector<FaultServer::Reply> replies;
        std::size_t onDisk = 0;
        for (int cut = 0; cut < 7; ++cut) {
            const std::size_t start = onDisk > kOverlap ? onDisk - kOverlap : 0;
            FaultServer::Reply reply = start == 0 ? FaultServer::Make("200 OK", content)
                                                  : FaultServer::Make("206 Partial Content", content.substr(start),
                                                        "Content-Range: bytes " + std::to_string(start) + "-"
                                                            + std::to_string(content.size() - 1) + "/"
                                                            + std::to_string(content.size()) + "\r\n");
            // Without progress, every resume brings back only what was on disk.
            reply.sendBytes = c.progressEachTime || cut == 0 ? perConnection + (start == 0 ? 0 : kOverlap) : kOverlap;
            replies.push_back(reply);
            onDisk = start + reply.sendBytes;
        }
        FaultServer::Reply rest = FaultServer::Make("206 Partial Content", content.substr(onDisk - kOverlap),
                                                    "Content-Range: bytes " + std::to_string(onDisk - kOverlap) + "-"
                                                        + std::to_string(content.size() - 1) + "/"
                                                        + std::to_string(content.size()) + "\r\n");
        replies.push_back(rest);
        faults.ProgramSequence("/files/" + std::string(c.sku) + ".exe", replies);
        auto manager = Manager();
        mDisplay = RecordingDisplay();
        UpdateDriver driver(*manager, ProductKey{c.sku, "soft"}, mDisplay);

        Run(driver);

        EXPECT_TRUE(mDisplay.mEnded) << c.sku;
        EXPECT_EQ(driver.UpdateSucceeded(), c.succeeds) << c.sku;
        EXPECT_TRUE(driver.Relaunch()) << c.sku;
        EXPECT_EQ(fs::exists(mRecordFile), c.succeeds) << c.sku;
        if (!c.succeeds) {
            EXPECT_EQ(mDisplay.LastText(), "Update failed.");
            EXPECT_EQ(faults.Requests().size(), 1u + 5u) << "the first request and five restarts";
        }
        fs::remove(mRecordFile);
    }
}

// Both silent and interactive runs fail: the driver shows "Install failed."
// and waits. The user's "Launch Installer" then runs it with its interface;
// when that completes, the update has succeeded.
TEST_F(EndToEndTest, AFailedInstallWaitsForTheUserWhoseInstallerRunCompletesTheUpdate)
{
    Publish("refusing");
    auto manager = Manager();
    UpdateDriver driver(*manager, ProductKey{"refusing", "soft"}, mDisplay);
    {
        const TestSupport::ScopedEnvironment failing("ARGV_RECORD_EXIT", "1");
        Run(driver);
    }
    ASSERT_TRUE(mDisplay.mInstallFailedShown);
    EXPECT_EQ(mDisplay.LastText(), "Install failed.");
    EXPECT_FALSE(driver.Finished());
    EXPECT_FALSE(driver.Relaunch());

    fs::remove(mRecordFile);
    driver.LaunchInstaller();
    TickUntil(driver, [this] { return mDisplay.mEnded; }, "the interactive install never completed the run");

    EXPECT_TRUE(mDisplay.mYielded);
    EXPECT_TRUE(mDisplay.mEnded);
    EXPECT_TRUE(driver.UpdateSucceeded());
    EXPECT_EQ(TestSupport::ReadLines(mRecordFile),
              (std::vector<std::string>{(Downloads() / "refusing.exe").string()}));
}

namespace {

// What reached an engine's display, and on which threads; shared with the
// test, since the engine owns its display and may outlive the test's scope.
struct DisplayJournal {
    std::mutex mutex;
    std::set<std::thread::id> threads; // under mutex
    std::vector<std::string> texts; // under mutex: status texts, where a display keeps them
    std::promise<void> ended; // the run's end
    std::promise<void> gone; // the display's end, with the engine's

    void Note()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
    }
};

class JournalDisplay : public UpdateDisplay
{
public:
    explicit JournalDisplay(std::shared_ptr<DisplayJournal> inJournal) : mJournal(std::move(inJournal)) {}
    ~JournalDisplay() override { mJournal->gone.set_value(); }

    void ShowStatusText(const std::string&) override { mJournal->Note(); }
    void ShowProgress(double) override { mJournal->Note(); }
    void ShowInstallFailed() override { mJournal->Note(); }
    void EndRun() override
    {
        mJournal->Note();
        if (!mEnded) {
            mEnded = true;
            mJournal->ended.set_value();
        }
    }
    void YieldToInstaller() override { mJournal->Note(); }

private:
    std::shared_ptr<DisplayJournal> mJournal;
    bool mEnded = false;
};

// Starts the engine on the product; the start's result comes through the future.
std::future<UpdateDriver::StartResult> StartEngine(Corvane::Updater::UpdateEngine& ioEngine, const ProductKey& inKey)
{
    const auto started = std::make_shared<std::promise<UpdateDriver::StartResult>>();
    std::future<UpdateDriver::StartResult> result = started->get_future();
    ioEngine.Start(Corvane::Updater::UpdatedProductInfo(inKey),
                   [started](auto inResult) { started->set_value(inResult); });
    return result;
}

// Declared before an engine, waits at the end of the test for the display
// to go with the engine's thread, also one left running by a failed end: no
// thread of the engine outlives the test into the fixture's teardown.
class DisplayGoneWait
{
public:
    explicit DisplayGoneWait(DisplayJournal& ioJournal) : mGone(ioJournal.gone.get_future()) {}
    ~DisplayGoneWait()
    {
        if (mGone.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "the engine's thread never ended";
        }
    }
    DisplayGoneWait(const DisplayGoneWait&) = delete;
    DisplayGoneWait& operator=(const DisplayGoneWait&) = delete;

private:
    std::future<void> mGone;
};

} // namespace

// The window's way: the engine's own thread starts, ticks and ends the
// update, and once the run is over its end is within the window's limit
// (750 ms), whatever the process's TLS set-up still has to do.
TEST_F(EndToEndTest, TheEngineRunsTheUpdateOnItsOwnThread)
{
    Publish("engine");
    const auto journal = std::make_shared<DisplayJournal>();
    std::future<void> ended = journal->ended.get_future();
    const ProductKey key{"engine", "soft"};
    const DisplayGoneWait goneWait(*journal);
    Corvane::Updater::UpdateEngine engine(Manager(), key, std::make_unique<JournalDisplay>(journal));

    std::future<UpdateDriver::StartResult> result = StartEngine(engine, key);

    EXPECT_EQ(result.get(), UpdateDriver::StartResult::Downloading);
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the run never ended";
    // A failed end leaves the thread running: nothing of it is read then.
    ASSERT_TRUE(engine.End(std::chrono::milliseconds(750)));
    EXPECT_TRUE(engine.Driver().Relaunch());
    EXPECT_TRUE(engine.Driver().UpdateSucceeded());
    EXPECT_EQ(TestSupport::ReadLines(mRecordFile).size(), 3u);
    ASSERT_EQ(journal->threads.size(), 1u);
    EXPECT_NE(*journal->threads.begin(), std::this_thread::get_id());
}

// A resources server that takes the request and never answers holds the
// engine's thread only: its owner leaves it within the limit, and the engine
// ends by itself once the server lets go.
TEST_F(EndToEndTest, AnEngineHeldByTheServerIsLeftWithinTheLimit)
{
    const auto journal = std::make_shared<DisplayJournal>();
    std::future<void> gone = journal->gone.get_future();
    {
        FaultServer faults;
        FaultServer::Reply silence;
        silence.silent = true;
        faults.Program(std::string("/api/resources/soft/held/") + kPlatformWord + "/latest", silence);
        const ProductKey key{"held", "soft"};
        Corvane::Updater::UpdateEngine engine(Manager(faults.Url("")), key,
                                              std::make_unique<JournalDisplay>(journal));
        engine.Start(Corvane::Updater::UpdatedProductInfo(key), [](auto) {});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (faults.Requests().empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(faults.Requests().empty()) << "the resources request never came";

        EXPECT_FALSE(engine.End(std::chrono::milliseconds(200)));
        EXPECT_FALSE(engine.Driver().Relaunch());
    }
    EXPECT_EQ(gone.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the engine never ended after the server let go";
}

// The installer's MD5 no longer matches right before its run: nothing runs,
// and the install comes back for a refresh that the server holds. Closing
// then leaves the engine within the limit: no installer is running.
TEST_F(EndToEndTest, ACloseAfterAnInstallerRefusedBeforeItsRunIsNotHeldByTheRefresh)
{
    const std::string sku = "changed-before-run";
    Publish(sku);
    const std::string content = PublishedContent(sku);
    const std::string answer = ManagerTest::ResourcesAnswer({Entry(
        sku, "2.1.0", sSite->Url("/files/" + sku + ".exe"),
        "\"size\": " + std::to_string(content.size()) + ", \"checksum\": \"" +
            ComputeFileChecksum(sSite->Root() / "files" / (sku + ".exe")) + "\"")});
    const auto journal = std::make_shared<DisplayJournal>();
    std::future<void> gone = journal->gone.get_future();
    {
        FaultServer faults;
        FaultServer::Reply held;
        held.silent = true;
        faults.ProgramSequence("/api/resources/soft/" + sku + "/" + kPlatformWord + "/latest",
                               {FaultServer::Make("200 OK", answer, "Content-Type: application/json\r\n"), held});
        const ProductKey key{sku, "soft"};
        Corvane::Updater::UpdateEngine engine(Manager(faults.Url("")), key,
                                              std::make_unique<JournalDisplay>(journal));
        engine.Start(Corvane::Updater::UpdatedProductInfo(key), [](auto) {});
        const fs::path downloaded = Downloads() / (sku + ".exe");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(downloaded.string() + ".confirm") && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(fs::exists(downloaded.string() + ".confirm")) << "the download never completed";
        std::string changed = content;
        changed.back() = static_cast<char>(changed.back() ^ 1);
        TestSupport::WriteFile(downloaded, changed);
        while (faults.Requests().size() < 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(faults.Requests().size(), 2u) << "the install never came back for its refresh";
        ASSERT_TRUE(mLog.Contains("Invalid checksum of installer " + downloaded.string()));

        EXPECT_FALSE(engine.End(std::chrono::milliseconds(200)));
        EXPECT_FALSE(fs::exists(mRecordFile)) << "nothing ran";
    }
    EXPECT_EQ(gone.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the engine never ended after the server let go";
}

namespace {

// A display whose first status text throws, as any call on the engine's
// thread might; it then keeps the texts and the run's end.
class ThrowingDisplay : public UpdateDisplay
{
public:
    explicit ThrowingDisplay(std::shared_ptr<DisplayJournal> inJournal) : mJournal(std::move(inJournal)) {}
    ~ThrowingDisplay() override { mJournal->gone.set_value(); }

    void ShowStatusText(const std::string& inText) override
    {
        if (!mThrown) {
            mThrown = true;
            throw std::runtime_error("no text for you");
        }
        const std::lock_guard<std::mutex> lock(mJournal->mutex);
        mJournal->texts.push_back(inText);
    }
    void ShowProgress(double) override {}
    void ShowInstallFailed() override {}
    void EndRun() override { mJournal->ended.set_value(); }
    void YieldToInstaller() override {}

private:
    std::shared_ptr<DisplayJournal> mJournal;
    bool mThrown = false;
};

} // namespace

// An exception on the engine's thread never ends the process: the update
// ends as failed, and the product is relaunched with updates off.
TEST_F(EndToEndTest, AnExceptionOnTheEnginesThreadFailsTheUpdate)
{
    Publish("thrown");
    const auto journal = std::make_shared<DisplayJournal>();
    std::future<void> ended = journal->ended.get_future();
    const ProductKey key{"thrown", "soft"};
    Corvane::Updater::UpdateEngine engine(Manager(), key, std::make_unique<ThrowingDisplay>(journal));

    std::future<UpdateDriver::StartResult> result = StartEngine(engine, key);

    EXPECT_EQ(result.get(), UpdateDriver::StartResult::Failed);
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the run never ended";
    EXPECT_TRUE(engine.End(std::chrono::seconds(10)));
    EXPECT_TRUE(engine.Driver().Relaunch());
    EXPECT_FALSE(engine.Driver().UpdateSucceeded());
    EXPECT_EQ(journal->texts, std::vector<std::string>{"Update failed."});
    EXPECT_TRUE(mLog.Contains("no text for you"));
    EXPECT_FALSE(fs::exists(mRecordFile)) << "nothing was installed";
}

namespace {

// What a signed release says, and what the answer beside it says.
struct SignedCase {
    const char* name;
    std::string entryVersion; // the unsigned entry's version; the manifest says 2.1.0
    bool withSigned;
    TrustFloor floor;
    std::string refusal; // empty: the update completes
    const char* linkedAs = ".exe"; // how the permalink ends, after the sku
    bool stateUnsaved = false; // every rename of the state file fails
};

void PrintTo(const SignedCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

} // namespace

// A build that trusts a key: the answer is checked before anything is
// downloaded, and a refused one ends as a failed download.
class SignedAnswerTest : public EndToEndTest, public ::testing::WithParamInterface<SignedCase>
{
protected:
    void PublishSigned(const std::string& inSku, const SignedCase& inCase)
    {
        Publish(inSku);
        const fs::path published = sSite->Root() / "files" / (inSku + ".exe");
        const Checksums sums = ComputeFileChecksums(published);
        const std::string size = std::to_string(FileSizeOrZero(published));
        const std::string manifest =
            "{\"format\":1,\"type\":\"soft\",\"sku\":\"" + inSku + "\",\"product_id\":\"\",\"platform\":\"windows\","
            "\"version\":\"2.1.0\",\"issued\":\"2026-12-01T12:00:00Z\",\"expires\":\"2099-01-01T00:00:00Z\","
            "\"installer\":{\"name\":\"" + inSku + ".exe\",\"size\":" + size + ",\"sha256\":\"" + sums.sha256 +
            "\",\"md5\":\"" + sums.md5 + "\"},\"components\":[]}";
        std::string members = "\"size\": " + size + ", \"checksum\": \"" + sums.md5 + "\", \"sha256\": \"" +
                              sums.sha256 + "\"";
        if (inCase.withSigned) {
            members += ", \"signed\": " + TrustTestSupport::JsonText(TrustTestSupport::Envelope(manifest, {&TrustTestSupport::MakerKey()}));
        }
        Serve(inSku, {Entry(inSku, inCase.entryVersion, sSite->Url("/files/" + inSku + inCase.linkedAs), members)});
    }

    TrustStateStore Store() const { return TrustStateStore(mTemp.Path() / "state"); }
    TrustStateStore UnsavedStore() const
    {
        return TrustStateStore(mTemp.Path() / "state", [](const fs::path&, const fs::path&,
                                                          boost::system::error_code& outError) {
            outError = boost::system::errc::make_error_code(boost::system::errc::no_space_on_device);
        });
    }

    // A download that an earlier run under the last accepted answer left unfinished.
    void LeavePartialDownload(const std::string& inSku, TrustFloor& ioFloor) const
    {
        const std::string name = inSku + ".exe";
        TestSupport::WriteFile(Downloads() / name, PublishedContent(inSku).substr(0, 1000));
        ioFloor.files = {name};
    }
};

TEST_P(SignedAnswerTest, AnAnswerIsTakenOnlyWhenItsSignedManifestVouchesForIt)
{
    const SignedCase& signedCase = GetParam();
    const std::string sku = std::string("signed-") + signedCase.name; // the site's log is the suite's
    PublishSigned(sku, signedCase);
    const TrustStateKey key{"soft", sku, ""};
    TrustFloor stored = signedCase.floor;
    LeavePartialDownload(sku, stored);
    Store().Save(key, stored);
    auto manager = Manager();
    TrustedKeys keys;
    keys.rawKeys.push_back(TrustTestSupport::MakerKey().RawPublicKey());
    manager->SetAnswerTrust(AnswerTrust(keys, signedCase.stateUnsaved ? UnsavedStore() : Store(), ""));
    UpdateDriver driver(*manager, ProductKey{sku, "soft"}, mDisplay);

    Run(driver);

    EXPECT_TRUE(mDisplay.mEnded);
    EXPECT_TRUE(driver.Relaunch());
    const TrustFloor floor = Store().Load(key);
    if (signedCase.refusal.empty()) {
        EXPECT_TRUE(driver.UpdateSucceeded());
        // Run, not unpacked, under the signed name.
        const std::vector<std::string> argv = TestSupport::ReadLines(mRecordFile);
        ASSERT_EQ(argv.size(), 3u);
        EXPECT_EQ(argv[0], (Downloads() / (sku + ".exe")).string());
        EXPECT_EQ(floor.issued, "2026-12-01T12:00:00Z");
        EXPECT_EQ(floor.installedVersion, "2.1.0");
        EXPECT_EQ(floor.files, std::vector<std::string>{sku + ".exe"});
        return;
    }
    EXPECT_FALSE(driver.UpdateSucceeded());
    EXPECT_EQ(mDisplay.LastText(), "Update failed.");
    EXPECT_EQ(mLog.Count("Refused the answer for " + sku + ": " + signedCase.refusal), 1u);
    EXPECT_TRUE(sSite->RequestsFor("/files/" + sku + ".exe").empty());
    EXPECT_TRUE(fs::is_empty(Downloads())) << "the earlier run's partial download is removed";
    EXPECT_FALSE(fs::exists(mRecordFile));
    EXPECT_EQ(floor.issued, signedCase.floor.issued);
    EXPECT_EQ(floor.installedVersion, signedCase.floor.installedVersion);
}

// The manager ends (the window was closed) while the installer runs: the
// install, which ends before the manager does, records its version.
TEST_F(SignedAnswerTest, AnInstallThatOutlastsTheWindowRecordsItsVersion)
{
    mInstallerProgram = WaitingInstaller();
    const std::string sku = "signed-closed-during-install";
    PublishSigned(sku, SignedCase{"", "2.1.0", true, {}, ""});
    auto manager = Manager();
    TrustedKeys keys;
    keys.rawKeys.push_back(TrustTestSupport::MakerKey().RawPublicKey());
    manager->SetAnswerTrust(AnswerTrust(keys, Store(), ""));
    UpdateDriver driver(*manager, ProductKey{sku, "soft"}, mDisplay);
    ASSERT_EQ(driver.Start(Corvane::Updater::UpdatedProductInfo(driver.Key())), UpdateDriver::StartResult::Downloading);
    TickUntil(driver, [this] { return fs::exists(mRecordFile); }, "the installer never started");
    EXPECT_TRUE(UpdateDriver::InstallerRunning());

    driver.ReleaseManager();
    std::thread closing([&manager] { manager.reset(); });
    TestSupport::WriteFile(mReleaseFile, "");
    closing.join();

    EXPECT_EQ(TestSupport::ReadLines(mRecordFile), (std::vector<std::string>{"started", "ended"}))
        << "the manager's end waited for the installer";
    EXPECT_FALSE(UpdateDriver::InstallerRunning());
    EXPECT_EQ(Store().Load(TrustStateKey{"soft", sku, ""}).installedVersion, "2.1.0");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SignedAnswerTest,
    ::testing::Values(SignedCase{"Signed", "2.1.0", true, {}, ""},
                      SignedCase{"Unsigned", "2.1.0", false, {}, "unsigned"},
                      SignedCase{"EntryDiffers", "2.2.0", true, {}, "version differs from the signed manifest"},
                      SignedCase{"Replayed", "2.1.0", true, {"2026-12-02T00:00:00Z", ""},
                                 "older than the last accepted answer"},
                      SignedCase{"BelowInstalled", "2.1.0", true, {"", "3.0"}, "below the installed version 3.0"},
                      // A relay's additions to the permalink would name another file, or
                      // unpack a program.
                      SignedCase{"PermalinkWithAFragment", "2.1.0", true, {}, "permalink differs from the signed manifest",
                                 ".exe#.zip"},
                      SignedCase{"PermalinkWithAQuery", "2.1.0", true, {}, "permalink differs from the signed manifest",
                                 ".exe?.zip"},
                      SignedCase{"PermalinkPercentEscaped", "2.1.0", true, {},
                                 "permalink differs from the signed manifest", "%2Eexe"},
                      SignedCase{"StateUnsaved", "2.1.0", true, {}, "cannot save the product's state", ".exe",
                                 true}),
    [](const ::testing::TestParamInfo<SignedCase>& inInfo) { return std::string(inInfo.param.name); });
