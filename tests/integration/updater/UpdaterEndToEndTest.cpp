// The real updater binary under Xvfb, against a real nginx serving published
// releases whose installer and product are small scripts that record their
// arguments.
#include "tools/publish/ReleasePublisher.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/FaultServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbServer.h"

#include <Poco/DateTime.h>
#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>
#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = boost::filesystem;
namespace pt = boost::property_tree;
using Corvane::Publish::Release;
using Corvane::Publish::ReleasePublisher;
using TestSupport::FaultServer;
using TestSupport::NginxServer;
using TestSupport::RunningProgram;
using TestSupport::XvfbServer;
using Lines = std::vector<std::string>;

namespace {

constexpr int kRunTimeoutMs = 60000;
// Where the panel's buttons sit, from the window's top left corner: below the
// 46-pixel title bar, a quarter and three quarters across, 80 pixels down.
constexpr int kTitleBarHeight = 46;
constexpr int kButtonsY = 80;
constexpr int kLaunchInstallerX = 125;
constexpr int kQuitX = 375;

const fs::path kScreenshots = fs::path(UPDATER_TEST_IMAGES_DIR);

bool WaitFor(const std::function<bool()>& inCondition, int inTimeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(inTimeoutMs);
    while (!inCondition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The answer to an open-ended range from inStart (a whole answer from 0).
FaultServer::Reply PartialReply(const std::string& inContent, std::size_t inStart)
{
    if (inStart == 0) {
        return FaultServer::Make("200 OK", inContent);
    }
    return FaultServer::Make("206 Partial Content", inContent.substr(inStart),
                             "Content-Range: bytes " + std::to_string(inStart) + "-" +
                                 std::to_string(inContent.size() - 1) + "/" + std::to_string(inContent.size()) + "\r\n");
}

} // namespace

class UpdaterEndToEndTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sServed = std::make_unique<TestSupport::TempDir>();
        NginxServer::Options options;
        options.extraDirectives = "  location /slow/ { limit_rate 1m; }\n  default_type application/json;";
        options.recordedHeaders = {"http_x_affinity"};
        sNginx = std::make_unique<NginxServer>(sServed->Path(), options);
        sXvfb = std::make_unique<XvfbServer>();
    }
    static void TearDownTestSuite()
    {
        sXvfb.reset();
        sNginx.reset();
        sServed.reset();
    }

    void SetUp() override
    {
        fs::create_directories(mHome.Path() / "Downloads");
        fs::create_directories(mHome.Path() / "My Product");
        fs::copy_file(FIXTURES_DIR "/fake-product.sh", mProduct);
    }

    // An installer script padded to inSize bytes, so downloads take some time.
    fs::path MakeInstaller(const std::string& inName, std::size_t inSize = 0)
    {
        const fs::path installer = mHome.Path() / inName;
        std::string script = TestSupport::ReadFile(FIXTURES_DIR "/fake-installer.sh");
        while (script.size() < inSize) {
            script += "# padding padding padding padding padding padding padding padding padding\n";
        }
        TestSupport::WriteFile(installer, script);
        return installer;
    }

    // Publishes a release below the served folder; returns the server URL to give --server.
    std::string Publish(const std::string& inSku, const fs::path& inInstaller, const std::string& inFolder = "",
                        const std::string& inBaseUrl = "")
    {
        Release release;
        release.sku = inSku;
        release.version = "2.0.0";
        release.installer = inInstaller.string();
        release.outputFolder = (sServed->Path() / inFolder).string();
        const std::string served = sNginx->HttpUrl(inFolder.empty() ? "" : "/" + inFolder);
        release.baseUrl = inBaseUrl.empty() ? served : inBaseUrl;
        ReleasePublisher(release).Publish();
        return served;
    }

    std::unique_ptr<RunningProgram> StartUpdater(const std::string& inSku, const std::string& inServer,
                                                 std::vector<std::pair<std::string, std::string>> inEnvironment = {},
                                                 const std::string& inAffinity = "")
    {
        inEnvironment.insert(inEnvironment.end(), {{"DISPLAY", sXvfb->Display()},
                                                   {"HOME", mHome.Path().string()},
                                                   {"XDG_DOWNLOAD_DIR", (mHome.Path() / "Downloads").string()},
                                                   {"INSTALLER_RECORD", mInstallerRecord.string()},
                                                   {"PRODUCT_RECORD", mProductRecord.string()},
                                                   {"UPDATER_LOG", "file=" + (mHome.Path() / "updater.log").string() +
                                                                       ",level=info"}});
        std::vector<std::string> arguments = mLauncher;
        arguments.insert(arguments.end(), {UPDATER_BINARY_PATH, "--product-sku", inSku, "--server", inServer});
        if (!inAffinity.empty()) {
            arguments.insert(arguments.end(), {"--affinity", inAffinity});
        }
        arguments.insert(arguments.end(), {"--", "\"" + mProduct.string() + "\"", "--mode", "fresh start"});
        return std::make_unique<RunningProgram>(arguments, inEnvironment, (mHome.Path() / "output.txt").string());
    }

    Lines Relaunched() const { return TestSupport::ReadLines(mProductRecord); }
    Lines InstallerRuns() const { return TestSupport::ReadLines(mInstallerRecord); }
    std::string Log() const { return TestSupport::ReadFile(mHome.Path() / "updater.log"); }
    Lines ExpectedRelaunch(bool inFailed) const
    {
        Lines lines{mProduct.string(), "--mode", "fresh", "start"};
        if (inFailed) {
            lines.push_back("--disable-auto-update");
        }
        return lines;
    }
    bool DownloadsEmpty() const { return fs::is_empty(mHome.Path() / "Downloads"); }

    // Replaces the permalink of the sku's published release.
    void SetPermalink(const std::string& inSku, const std::string& inPermalink) const
    {
        const std::string answer = (sServed->Path() / "api/resources/soft" / inSku / "windows/latest").string();
        pt::ptree tree;
        pt::read_json(answer, tree);
        tree.get_child("resources").begin()->second.put("permalink", inPermalink);
        pt::write_json(answer, tree);
    }

    // Later runs of the updater start in a mount namespace of their own whose
    // Downloads folder is a 1 MiB tmpfs; when the run ends, the folder's names
    // are listed in inListing. Empty when no such namespace can be made.
    std::vector<std::string> SmallDownloadsLauncher(const fs::path& inListing) const
    {
        const std::string downloads = (mHome.Path() / "Downloads").string();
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

    void ClickButton(int inX)
    {
        const auto window = sXvfb->FindWindow("Auto Update", 10000);
        ASSERT_TRUE(window) << "the window is not on screen";
        sXvfb->Click(window->x + inX, window->y + kTitleBarHeight + kButtonsY);
    }

    static std::unique_ptr<TestSupport::TempDir> sServed;
    static std::unique_ptr<NginxServer> sNginx;
    static std::unique_ptr<XvfbServer> sXvfb;
    TestSupport::TempDir mHome;
    // Put before the updater's command line (a program and its arguments).
    std::vector<std::string> mLauncher;
    fs::path mProduct = mHome.Path() / "My Product" / "product.sh";
    fs::path mInstallerRecord = mHome.Path() / "installer-runs.txt";
    fs::path mProductRecord = mHome.Path() / "relaunched.txt";
};

std::unique_ptr<TestSupport::TempDir> UpdaterEndToEndTest::sServed;
std::unique_ptr<NginxServer> UpdaterEndToEndTest::sNginx;
std::unique_ptr<XvfbServer> UpdaterEndToEndTest::sXvfb;

TEST_F(UpdaterEndToEndTest, SuccessfulUpdateRelaunchesTheProductWithItsArguments)
{
    const fs::path installer = MakeInstaller("ok-setup.exe", 3 << 20);
    const std::string server = Publish("e2e-ok", installer, "slow");
    auto updater = StartUpdater("e2e-ok", server, {{"INSTALLER_SLEEP", "2"}});
    ASSERT_TRUE(sXvfb->FindWindow("Auto Update", 10000));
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
    const fs::path package = mHome.Path() / "content-pack.zip";
    {
        std::ofstream out(package.string(), std::ios::binary);
        Poco::Zip::Compress zip(out, true);
        std::istringstream readme("unpacked by the updater");
        zip.addFile(readme, Poco::DateTime(), Poco::Path("pack/readme.txt"));
        zip.close();
    }
    const std::string server = Publish("e2e-zip", package);
    auto updater = StartUpdater("e2e-zip", server);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(TestSupport::ReadFile(mHome.Path() / "Downloads/pack/readme.txt"), "unpacked by the updater");
    EXPECT_FALSE(fs::exists(mHome.Path() / "Downloads/content-pack.zip"));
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
    const std::string content = TestSupport::ReadFile(installer);
    FaultServer faults;
    const std::string target = "/files/e2e-resume/2.0.0/resume-setup.exe";
    FaultServer::Reply cut = FaultServer::Make("200 OK", content);
    cut.sendBytes = 50000;
    const std::size_t resumeAt = 50000 - 32768;
    faults.ProgramSequence(target, {cut, PartialReply(content, resumeAt)});
    const std::string server = Publish("e2e-resume", installer, "", faults.Url(""));

    auto updater = StartUpdater("e2e-resume", server);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    const Lines requests = faults.Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].find("Range:"), std::string::npos);
    EXPECT_NE(requests[1].find("Range: bytes=" + std::to_string(resumeAt) + "-\r\n"), std::string::npos) << requests[1];
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(false));
}

// The installer fills the Downloads file system to the last byte: the confirm
// file cannot be written. The download has failed; no confirm file claims it,
// and the product is relaunched as after any failed update.
TEST_F(UpdaterEndToEndTest, FullDownloadsDiskFailsTheUpdateAndRelaunches)
{
    const fs::path listing = mHome.Path() / "downloads-listing.txt";
    mLauncher = SmallDownloadsLauncher(listing);
    if (mLauncher.empty()) {
        GTEST_SKIP() << "no mount namespace with a tmpfs can be made here (needs root, or user namespaces)";
    }
    const fs::path installer = MakeInstaller("full-setup.exe");
    std::string content = TestSupport::ReadFile(installer);
    content.resize(1 << 20, '#');
    TestSupport::WriteFile(installer, content);
    const std::string server = Publish("e2e-fulldisk", installer);

    auto updater = StartUpdater("e2e-fulldisk", server);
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
