#include "updatemanager/src/install/InstallThread.h"

#include "tests/support/HostPaths.h"
#include "tests/support/TempDir.h"
#include "tests/unit/updatemanager/install/InstallTestSupport.h"
#include "updatemanager/src/install/Installer.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace fs = boost::filesystem;
using namespace Corvane::UpdateManager;
using Clock = std::chrono::steady_clock;
using InstallTest::Step;

namespace {

constexpr std::chrono::seconds kPatience{10};

bool WaitFor(const std::function<bool()>& inCondition)
{
    const auto deadline = Clock::now() + kPatience;
    while (!inCondition()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The log of these tests, with the end of the worker's loop and the test's
// own steps noted in one list, in the order they happened.
class EventLog : public InstallTest::LogCapture
{
public:
    // Called on the logging thread: the worker's last line notes its end.
    void WriteLine(const std::string& inLine) override
    {
        LogCapture::WriteLine(inLine);
        if (inLine.find("| Stop install thread") != std::string::npos) {
            Note("worker ended");
        }
    }

    void Note(const std::string& inEvent)
    {
        std::lock_guard<std::mutex> lock(mEventsMutex);
        mEvents.push_back(inEvent);
    }

    std::vector<std::string> Events() const
    {
        std::lock_guard<std::mutex> lock(mEventsMutex);
        return mEvents;
    }

private:
    mutable std::mutex mEventsMutex;
    std::vector<std::string> mEvents;
};

class InstallThreadTest : public ::testing::Test
{
protected:
    ~InstallThreadTest() override { CSingleton<InstallThread>::Destroy(); }

    // An installer whose program marks its start, then follows inSteps.
    Installer MakeInstaller(const std::string& inName, const std::vector<std::string>& inSteps)
    {
        Installer installer;
        installer.mInstallerPath = mDir.Path() / (inName + TestSupport::kProgramSuffix);
        std::vector<std::string> steps{Step({"touch", Marker(inName + ".started").string()})};
        steps.insert(steps.end(), inSteps.begin(), inSteps.end());
        InstallTest::WriteScriptedInstaller(installer.mInstallerPath, steps);
        installer.SetStatus(ProductStatus::InstallInProgress);
        return installer;
    }

    fs::path Marker(const std::string& inName) const { return mDir.Path() / inName; }

    std::string WaitForMarkerStep(const std::string& inName) const { return Step({"wait", Marker(inName).string()}); }

    bool WaitForMarker(const std::string& inName) const
    {
        return WaitFor([this, &inName] { return fs::exists(Marker(inName)); });
    }

    std::vector<Installer*> PopFinished(std::size_t inCount)
    {
        std::vector<Installer*> finished;
        WaitFor([&finished, inCount] {
            while (Installer* installer = InstallThread::Instance().PopFinished()) {
                finished.push_back(installer);
            }
            return finished.size() >= inCount;
        });
        return finished;
    }

    TestSupport::TempDir mDir;
    EventLog mLog; // outlives the worker: the fixture's destructor ends it first
};

} // namespace

TEST_F(InstallThreadTest, FullQueueRefusesThe129thCommandWhileTheWorkerIsBusy)
{
    Installer blocking = MakeInstaller("blocking", {WaitForMarkerStep("release")});
    InstallThread& thread = InstallThread::Instance();
    ASSERT_TRUE(thread.Push(&blocking));
    ASSERT_TRUE(WaitForMarker("blocking.started"));

    // The first queued command blocks too, so that the finished queue, which
    // also holds 128, is emptied before the other 127 come back.
    Installer secondBlocking = MakeInstaller("second", {WaitForMarkerStep("release.second")});
    ASSERT_TRUE(thread.Push(&secondBlocking));
    std::array<Installer, 128> queued;
    for (std::size_t i = 0; i < 127; ++i) {
        queued[i].SetStatus(ProductStatus::UpToDate);
        EXPECT_TRUE(thread.Push(&queued[i])) << "push " << i + 2;
    }
    queued[127].mInstallerPath = "/downloads/refused.exe";
    EXPECT_FALSE(thread.Push(&queued[127]));
    EXPECT_TRUE(mLog.Has("Installer command for /downloads/refused.exe failed to be pushed in the queue."));
    EXPECT_FALSE(thread.Push(nullptr));

    TestSupport::WriteFile(Marker("release"), "");
    EXPECT_EQ(PopFinished(1), std::vector<Installer*>{&blocking});
    ASSERT_TRUE(WaitForMarker("second.started"));
    TestSupport::WriteFile(Marker("release.second"), "");
    const std::vector<Installer*> finished = PopFinished(128);
    ASSERT_EQ(finished.size(), 128u);
    EXPECT_EQ(finished[0], &secondBlocking);
    for (std::size_t i = 1; i < finished.size(); ++i) {
        EXPECT_EQ(finished[i], &queued[i - 1]) << "in push order";
    }
    EXPECT_EQ(blocking.Status(), ProductStatus::InstallComplete);
}

TEST_F(InstallThreadTest, CommandsRunInPushOrderAndComeBackWithTheirErrorTextCleared)
{
    const std::string record = Marker("runs.txt").string();
    Installer first = MakeInstaller("first", {Step({"append", record, "first"})});
    Installer second = MakeInstaller("second", {Step({"append", record, "second"})});
    Installer nothing;
    nothing.SetStatus(ProductStatus::UpToDate);
    nothing.mErrorText = "stale";
    Installer uninstall;
    uninstall.mUninstallerPath = Marker("uninstall" + TestSupport::kProgramSuffix);
    InstallTest::WriteScriptedInstaller(uninstall.mUninstallerPath, {});
    uninstall.SetStatus(ProductStatus::UninstallInProgress);

    InstallThread& thread = InstallThread::Instance();
    for (Installer* installer : {&first, &second, &nothing, &uninstall}) {
        ASSERT_TRUE(thread.Push(installer));
    }
    EXPECT_EQ(PopFinished(4), (std::vector<Installer*>{&first, &second, &nothing, &uninstall}));
    EXPECT_EQ(TestSupport::ReadLines(record), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(first.Status(), ProductStatus::InstallComplete);
    EXPECT_EQ(nothing.Status(), ProductStatus::UpToDate);
    EXPECT_EQ(nothing.mErrorText, "");
    EXPECT_EQ(uninstall.Status(), ProductStatus::UninstallComplete);
}

TEST_F(InstallThreadTest, DestructionWhileIdleEndsTheWorkerBeforeReturning)
{
    InstallThread::Instance();
    ASSERT_TRUE(WaitFor([this] { return mLog.Has("Start install thread"); })) << "the worker never started";
    CSingleton<InstallThread>::Destroy();
    mLog.Note("destroyed");
    EXPECT_EQ(mLog.Events(), (std::vector<std::string>{"worker ended", "destroyed"}));
}

TEST_F(InstallThreadTest, DestructionWaitsForTheRunningInstaller)
{
    Installer slow = MakeInstaller("slow", {Step({"sleep", "1000"}), Step({"touch", Marker("slow.done").string()})});
    ASSERT_TRUE(InstallThread::Instance().Push(&slow));
    ASSERT_TRUE(WaitForMarker("slow.started"));
    CSingleton<InstallThread>::Destroy();
    EXPECT_TRUE(fs::exists(Marker("slow.done")));
    EXPECT_EQ(slow.Status(), ProductStatus::InstallComplete);
}

TEST_F(InstallThreadTest, InstanceFromTwoThreadsStartsOneWorker)
{
    InstallThread* first = nullptr;
    InstallThread* second = nullptr;
    std::thread a([&first] { first = &InstallThread::Instance(); });
    std::thread b([&second] { second = &InstallThread::Instance(); });
    a.join();
    b.join();
    EXPECT_EQ(first, second);
    // Destruction joins every worker started, so each has logged its start by then.
    CSingleton<InstallThread>::Destroy();
    EXPECT_EQ(mLog.Count("Start install thread"), 1);
    EXPECT_EQ(mLog.Events(), std::vector<std::string>{"worker ended"});
}
