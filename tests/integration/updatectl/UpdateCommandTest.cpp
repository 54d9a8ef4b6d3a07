// updatectl update, black box: the real program on a definition file against
// nginx, installing with scripted installers; their runs, the output and
// exit codes, and Ctrl+C during a download and during an install.
#include "tests/integration/updatectl/UpdateCases.h"
#include "tests/integration/updatectl/UpdatectlFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FaultServer.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

namespace fs = boost::filesystem;
using namespace UpdatectlTests;
using TestSupport::FaultServer;
using Clock = std::chrono::steady_clock;

namespace {

// Polls until the server has been asked for the target, for ten seconds at most.
bool WaitForRequest(const FaultServer& inServer, const std::string& inTarget)
{
    // A steady clock keeps the limit unaffected by changes of the system time. On a timeout the
    // result is false and the caller's assertion reports it.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    const auto asked = [&inTarget](const std::string& inHead) { return boost::starts_with(inHead, "GET " + inTarget); };
    while (Clock::now() < deadline) {
        const std::vector<std::string> requests = inServer.Requests();
        if (std::any_of(requests.begin(), requests.end(), asked)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

class UpdateTest : public UpdatectlFixture, public ::testing::WithParamInterface<UpdateCase>
{
protected:
    // The folder must exist before a case is prepared, because ServeInstaller writes the steps
    // files into it ahead of any download.
    void SetUp() override { fs::create_directories(Downloads()); }

    fs::path Downloads() const { return mHome.Path() / "Downloads"; }

    CtlOutcome RunUpdatectl(const Arguments& inArguments, const WhileRunning& inWhileRunning = {}) const
    {
        // Points updatectl's downloads at the folder that Site() also hands out, so each installer
        // lands beside its steps file.
        return Run(inArguments, {{"XDG_DOWNLOAD_DIR", Downloads().string()}}, TestPaths::Updatectl(), inWhileRunning);
    }

    // The run callback captures this fixture, so the site must not be used after the test has
    // ended.
    UpdateSite Site() const
    {
        const ScanSite files = {mHome.Path() / "update", [](const fs::path& inPath) { return inPath.string(); }, {},
                                [this](const Arguments& inArguments) { return RunUpdatectl(inArguments); }};
        return {files, &UpdatectlFixture::Put, sNginx->HttpUrl(""), Downloads(), TestPaths::ScriptedInstaller()};
    }
};

TEST_P(UpdateTest, InstallerRunsExitCodeAndOutput)
{
    RunUpdateCase(GetParam(), Site());
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateTest, ::testing::ValuesIn(UpdateCases()),
                         [](const auto& inInfo) { return std::string(inInfo.param.name); });

// Ctrl+C while an installer runs: updatectl waits for it to end, then exits 4.
TEST_F(UpdateTest, InterruptWaitsForTheRunningInstaller)
{
    UpdatedProduct product{"up-int", "1.0", "2.0"};
    product.installMs = 1500;
    const UpdateSite site = Site();
    // Preparing reads only the products, the arguments and serverDown. The exit code and expected
    // texts given here are not checked, so the test makes its own expectations below.
    const Arguments arguments = PrepareUpdateCase({"Interrupted", {product}, {}, 4, {}, "", ""}, site);
    const fs::path runs = site.files.folder / "up-int.runs";
    const fs::path ended = site.files.folder / "up-int.ended";
    // Starts as true so that the check below fails if the callback returns early: a failed ASSERT
    // leaves only the lambda, not the test.
    bool endedAtInterrupt = true;
    const CtlOutcome outcome = RunUpdatectl(arguments, [&](TestSupport::RunningProgram& ioProgram) {
        // The installer records its run before it sleeps for 1500 ms, so once the line appears
        // there is still time to interrupt it.
        ASSERT_EQ(TestSupport::WaitForLines(runs, 1).size(), 1u);
        endedAtInterrupt = fs::exists(ended);
        ioProgram.Signal(SIGINT);
    });
    // Shows that the signal came during the install. Without this, the later check for the ended
    // file would prove nothing about waiting.
    EXPECT_FALSE(endedAtInterrupt);
    EXPECT_EQ(outcome.exitCode, 4) << outcome.out << outcome.err;
    EXPECT_TRUE(fs::exists(ended)) << "updatectl ended before its installer";
}

// Ctrl+C while the server holds the download half sent: the transfer stops
// within a second or two, no installer runs, and updatectl exits 4.
TEST_F(UpdateTest, InterruptStopsAHeldDownload)
{
    FaultServer server;
    UpdateSite site = Site();
    site.url = server.Url("");
    // Replaces nginx as the place where the case is served. The answer about the products goes out
    // whole, while anything below "files/" stops halfway: of 1000 bytes, 500 are sent and the
    // connection is then held open. Both url and put must be changed before the case is prepared,
    // since preparing uses them.
    site.put = [&server](const std::string& inPath, const std::string& inContent) {
        FaultServer::Reply reply = FaultServer::Make("200 OK", inContent);
        if (boost::starts_with(inPath, "files/")) {
            reply.sendBytes = inContent.size() / 2;
            reply.stallUntilHangUp = true;
        }
        server.Program("/" + inPath, reply);
    };
    const Arguments arguments = PrepareUpdateCase({"Held", {{"up-held", "1.0", "2.0"}}, {}, 4, {}, "", ""}, site);
    Clock::time_point signalled;
    const CtlOutcome outcome = RunUpdatectl(arguments, [&](TestSupport::RunningProgram& ioProgram) {
        // Waiting for the request makes sure that the signal meets a download under way and not a
        // program still starting.
        ASSERT_TRUE(WaitForRequest(server, "/files/up-held-setup.exe"));
        signalled = Clock::now();
        ioProgram.Signal(SIGINT);
    });
    // Measured after updatectl has ended, so the limit covers stopping the transfer and leaving
    // the program.
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled).count();
    EXPECT_EQ(outcome.exitCode, 4) << outcome.out << outcome.err;
    EXPECT_LT(tookMs, 2000);
    EXPECT_FALSE(fs::exists(site.files.folder / "up-held.runs")) << "an installer ran";
}
