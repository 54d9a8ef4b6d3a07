// Whole runs of the real updater: updates that succeed, fail, resume, and the
// window's buttons after a failed install.
#include "tests/integration/updater/UpdaterFixture.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace fs = boost::filesystem;
namespace pt = boost::property_tree;
using TestSupport::FaultServer;
using namespace UpdaterTests;

namespace {

const fs::path kScreenshots = fs::path(UPDATER_TEST_IMAGES_DIR);

} // namespace

class UpdaterEndToEndTest : public UpdaterFixture
{
protected:
    // Replaces the permalink of the sku's published release.
    void SetPermalink(const std::string& inSku, const std::string& inPermalink) const
    {
        const std::string answer = (sServed->Path() / "api/resources/soft" / inSku / "windows/latest").string();
        pt::ptree tree;
        pt::read_json(answer, tree);
        tree.get_child("resources").begin()->second.put("permalink", inPermalink);
        pt::write_json(answer, tree);
    }

    // A wrapper that starts the updater in a mount namespace of its own whose
    // Downloads folder is a 1 MiB tmpfs; when the run ends, the folder's names
    // are listed in inListing. Empty when no such namespace can be made.
    std::vector<std::string> SmallDownloadsLauncher(const fs::path& inListing) const
    {
        const std::string downloads = Downloads().string();
        const std::string mountIt = "mount -t tmpfs -o size=1m tmpfs \"$1\"";
        const std::string script = mountIt + " || exit 99; d=\"$1\"; l=\"$2\"; shift 2; \"$@\"; code=$?; "
                                             "ls -A \"$d\" > \"$l\"; exit $code";
        for (const char* flags : {"-m", "-rm"}) {
            if (TestSupport::RunProgram({"/usr/bin/unshare", flags, "/bin/sh", "-c", mountIt, "sh", downloads})
                    .exitCode == 0) {
                return {"/usr/bin/unshare", flags, "/bin/sh", "-c", script, "sh", downloads, inListing.string()};
            }
        }
        return {};
    }
};

TEST_F(UpdaterEndToEndTest, SuccessfulUpdateRelaunchesTheProductWithItsArguments)
{
    const fs::path installer = MakeInstaller("ok-setup.exe", 3 << 20);
    const std::string server = Publish("e2e-ok", installer, "slow");
    auto updater = StartUpdater("e2e-ok", server, {{"INSTALLER_SLEEP", "2"}});
    ASSERT_TRUE(sXvfb->FindWindow("Auto Update", kWindowTimeoutMs));
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the download takes about three
    sXvfb->Screenshot(kScreenshots / "updater-downloading.png");
    ASSERT_TRUE(WaitFor([&] { return !InstallerRuns().empty(); }, kRunTimeoutMs));
    sXvfb->Screenshot(kScreenshots / "updater-installing.png");

    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(false));
    const std::string downloaded = (mHome.Path() / "Downloads" / "ok-setup.exe").string();
    EXPECT_EQ(InstallerRuns(), Lines{downloaded + "|/VERYSILENT|/NORESTART"});
    EXPECT_TRUE(DownloadsEmpty()) << "the installer and its confirm file are removed";
}

TEST_F(UpdaterEndToEndTest, SilentFailureIsRetriedInteractively)
{
    const std::string server = Publish("e2e-retry", MakeInstaller("retry-setup.exe"));
    auto updater = StartUpdater("e2e-retry", server, {{"INSTALLER_FAIL_SILENT", "1"}}, "beta");
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    const auto requests = sNginx->Requests();
    const auto asked = std::find_if(requests.begin(), requests.end(), [](const auto& inRequest) {
        return inRequest.template get<std::string>("uri") == "/api/resources/soft/e2e-retry/windows/latest";
    });
    ASSERT_NE(asked, requests.end());
    EXPECT_EQ(asked->get<std::string>("http_x_affinity"), "beta") << "the affinity travels as a header";
    const std::string downloaded = (mHome.Path() / "Downloads" / "retry-setup.exe").string();
    EXPECT_EQ(InstallerRuns(), (Lines{downloaded + "|/VERYSILENT|/NORESTART", downloaded}));
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(false));
}

TEST_F(UpdaterEndToEndTest, DownloadThatKeepsFailingGivesUp)
{
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(TestSupport::FreePort("127.0.0.1"));
    const std::string server = Publish("e2e-nodownload", MakeInstaller("gone-setup.exe"), "", unreachable);
    auto updater = StartUpdater("e2e-nodownload", server);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(true));
    EXPECT_TRUE(InstallerRuns().empty());
}

TEST_F(UpdaterEndToEndTest, InstallerWithTheWrongChecksumIsNeverRun)
{
    const std::string server = Publish("e2e-tampered", MakeInstaller("tampered-setup.exe"));
    // Same size, other bytes: only the checksum can tell.
    const fs::path served = sServed->Path() / "files/e2e-tampered/2.0.0/tampered-setup.exe";
    std::string bytes = TestSupport::ReadFile(served);
    bytes.back() = bytes.back() == 'x' ? 'y' : 'x';
    TestSupport::WriteFile(served, bytes);

    auto updater = StartUpdater("e2e-tampered", server);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_TRUE(InstallerRuns().empty());
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(true));
    EXPECT_TRUE(DownloadsEmpty()) << "the refused download is removed";
}

TEST_F(UpdaterEndToEndTest, ZipPackageIsUnpackedBesideItself)
{
    const std::string server = Publish("e2e-zip", MakeZipPackage());
    auto updater = StartUpdater("e2e-zip", server);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(TestSupport::ReadFile(Downloads() / kPackedFile), kPackedText);
    EXPECT_FALSE(fs::exists(Downloads() / "content-pack.zip"));
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(false));
}

TEST_F(UpdaterEndToEndTest, UnreachableServerEndsWithExitCodeOne)
{
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(TestSupport::FreePort("127.0.0.1"));
    auto updater = StartUpdater("e2e-noserver", unreachable);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 1) << Log();
    EXPECT_FALSE(fs::exists(mProductRecord));
}

TEST_F(UpdaterEndToEndTest, FailedInstallOffersQuitAndLaunchInstaller)
{
    const std::string server = Publish("e2e-installfail", MakeInstaller("fail-setup.exe"));
    const fs::path succeedFlag = mHome.Path() / "installer-fixed";
    const std::vector<std::pair<std::string, std::string>> environment{
        {"INSTALLER_FAIL_ALWAYS", "1"}, {"INSTALLER_SUCCEED_FLAG", succeedFlag.string()}};

    auto quitting = StartUpdater("e2e-installfail", server, environment);
    ASSERT_TRUE(WaitFor([&] { return InstallerRuns().size() == 2; }, kRunTimeoutMs)) << Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sXvfb->Screenshot(kScreenshots / "updater-install-failed.png");
    ClickButton(kQuitX);
    EXPECT_EQ(quitting->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_FALSE(fs::exists(mProductRecord)) << "Quit relaunches nothing";

    fs::remove(mInstallerRecord);
    auto retrying = StartUpdater("e2e-installfail", server, environment);
    ASSERT_TRUE(WaitFor([&] { return InstallerRuns().size() == 2; }, kRunTimeoutMs)) << Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    TestSupport::WriteFile(succeedFlag, "");
    ClickButton(kLaunchInstallerX);
    EXPECT_EQ(retrying->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(InstallerRuns().size(), 3u);
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(false));
}

// Seven cuts in a row, each after some progress: more than five retries, yet
// the update completes, because only retries without progress count.
TEST_F(UpdaterEndToEndTest, FlakyLinkThatKeepsMakingProgressIsNotGivenUp)
{
    const fs::path installer = MakeInstaller("flaky-setup.exe", 400000);
    const std::string content = TestSupport::ReadFile(installer);
    constexpr std::size_t kPerConnection = 50000;
    constexpr std::size_t kOverlap = 32768;
    std::vector<FaultServer::Reply> replies;
    std::size_t onDisk = 0;
    for (int cut = 0; cut < 7; ++cut) {
        const std::size_t start = onDisk > kOverlap ? onDisk - kOverlap : 0;
        FaultServer::Reply reply = PartialReply(content, start);
        reply.sendBytes = kPerConnection;
        replies.push_back(reply);
        onDisk = start + kPerConnection;
    }
    replies.push_back(PartialReply(content, onDisk - kOverlap));
    FaultServer faults;
    faults.ProgramSequence("/files/e2e-flaky/2.0.0/flaky-setup.exe", replies);
    const std::string server = Publish("e2e-flaky", installer, "", faults.Url(""));

    auto updater = StartUpdater("e2e-flaky", server);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(faults.Requests().size(), replies.size());
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(false));
}

TEST_F(UpdaterEndToEndTest, InterruptedDownloadIsResumedWithARange)
{
    const fs::path installer = MakeInstaller("resume-setup.exe", 120000);
    FaultServer faults;
    const std::string server = PublishCutThenResume("e2e-resume", installer, faults);

    auto updater = StartUpdater("e2e-resume", server);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    ExpectResumed(faults);
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(false));
}

// An answer nested 300000 levels deep is refused before parsing: an invalid
// answer like any other, not a stack overflow.
TEST_F(UpdaterEndToEndTest, DeeplyNestedAnswerIsInvalidJson)
{
    const fs::path answer = sServed->Path() / "api/resources/soft/e2e-deep/windows/latest";
    fs::create_directories(answer.parent_path());
    TestSupport::WriteFile(answer, "{\"resources\":" + std::string(300000, '['));
    auto updater = StartUpdater("e2e-deep", sNginx->HttpUrl(""));
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 1) << "not a crash";
    const std::string log = Log();
    EXPECT_NE(log.find("Invalid json format Response: <unspecified file>(1): nesting deeper than 64 levels"),
              std::string::npos) << log;
    EXPECT_NE(log.find(" Could not get product information for e2e-deep: invalid response (no response or invalid "
                       "json format"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(mProductRecord));
}

// The installer fills the Downloads file system to the last byte: the confirm
// file cannot be written. The download has failed; no confirm file claims it,
// and the product is relaunched as after any failed update.
TEST_F(UpdaterEndToEndTest, FullDownloadsDiskFailsTheUpdateAndRelaunches)
{
    const fs::path listing = mHome.Path() / "downloads-listing.txt";
    const std::vector<std::string> launcher = SmallDownloadsLauncher(listing);
    if (launcher.empty()) {
        GTEST_SKIP() << "no mount namespace with a tmpfs can be made here (needs root, or user namespaces)";
    }
    const fs::path installer = MakeInstaller("full-setup.exe");
    std::string content = TestSupport::ReadFile(installer);
    content.resize(1 << 20, '#');
    TestSupport::WriteFile(installer, content);
    const std::string server = Publish("e2e-fulldisk", installer);

    auto updater = StartUpdater("e2e-fulldisk", server, {}, "", launcher);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(true));
    EXPECT_TRUE(InstallerRuns().empty());
    const Lines left = TestSupport::ReadLines(listing);
    EXPECT_EQ(std::count_if(left.begin(), left.end(),
                            [](const std::string& inName) { return inName.find(".confirm") != std::string::npos; }),
              0)
        << "left in Downloads: " << ::testing::PrintToString(left);
}

// A permalink that names no file is refused before anything is fetched: a
// failed update, which relaunches the product.
TEST_F(UpdaterEndToEndTest, PermalinkThatNamesNoFileFailsTheUpdateAndRelaunches)
{
    const std::string server = Publish("e2e-noname", MakeInstaller("noname-setup.exe"));
    SetPermalink("e2e-noname", sNginx->HttpUrl("/files/e2e-noname/2.0.0/"));

    auto updater = StartUpdater("e2e-noname", server);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(true));
    EXPECT_TRUE(InstallerRuns().empty());
    EXPECT_TRUE(DownloadsEmpty());
    EXPECT_EQ(Log().find(" Launch download for"), std::string::npos);
}

// After a cut at 100000 bytes every resume asks from 67232; the connection
// then fails, or brings 20000 bytes and drops, in turn. The file never grows
// past the first cut, so the retries run out: five restarts, then the update
// has failed.
TEST_F(UpdaterEndToEndTest, RetriesThatNeverGetFurtherRunOut)
{
    const fs::path installer = MakeInstaller("stuck-setup.exe", 400000);
    const std::string content = TestSupport::ReadFile(installer);
    constexpr std::size_t kResumeAt = 100000 - 32768;
    FaultServer::Reply firstCut = FaultServer::Make("200 OK", content);
    firstCut.sendBytes = 100000;
    FaultServer::Reply shortRun = PartialReply(content, kResumeAt);
    shortRun.sendBytes = 20000;
    const FaultServer::Reply noAnswer; // closed without a response
    std::vector<FaultServer::Reply> replies{firstCut};
    for (int turn = 0; turn < 15; ++turn) {
        replies.insert(replies.end(), {noAnswer, shortRun});
    }
    FaultServer faults;
    faults.ProgramSequence("/files/e2e-stuck/2.0.0/stuck-setup.exe", replies);
    const std::string server = Publish("e2e-stuck", installer, "", faults.Url(""));

    auto updater = StartUpdater("e2e-stuck", server);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(true));
    EXPECT_TRUE(InstallerRuns().empty());
    EXPECT_EQ(faults.Requests().size(), 1u + 5u) << "the first request and five restarts";
}
