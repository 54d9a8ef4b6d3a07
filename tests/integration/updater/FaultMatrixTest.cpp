// Whole runs of the real updater against stalled and refusing servers, bad
// files left in Downloads, a read-only Downloads folder, an installer that
// never ends and kills at bad moments. Each run either completes the update or
// fails it, and loses nothing: only the published installer ever runs, no
// confirm file claims an incomplete download, nothing outside Downloads is written.
#include "tests/integration/updater/UpdaterFixture.h"
#include "tests/support/TestPaths.h"

#include "Corvane/UpdateManager/FileChecksum.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <map>
#include <set>

namespace fs = boost::filesystem;
using TestSupport::FaultServer;
using namespace UpdaterTests;

namespace {

constexpr std::size_t kOverlap = 32768; // bytes a resume fetches again
const fs::path kScreenshots = fs::path(TestPaths::TestImagesDir());

std::string RangeFrom(std::size_t inStart)
{
    return "Range: bytes=" + std::to_string(inStart) + "-\r\n";
}

} // namespace

class FaultMatrixTest : public UpdaterFixture
{
protected:
    void TearDown() override { KillHangingInstaller(); }

    // Publishes an installer of about inSize bytes named after the SKU.
    std::string PublishInstaller(const std::string& inSku, std::size_t inSize, const std::string& inFolder = "",
                                 const std::string& inBaseUrl = "")
    {
        mInstallerName = inSku + "-setup.exe";
        const fs::path installer = MakeInstaller(mInstallerName, inSize);
        mPublished = TestSupport::ReadFile(installer);
        mPublishedChecksum = Corvane::UpdateManager::ComputeFileChecksum(installer);
        return Publish(inSku, installer, inFolder, inBaseUrl);
    }

    std::string Target(const std::string& inSku) const { return "/files/" + inSku + "/2.0.0/" + mInstallerName; }
    fs::path Downloaded() const { return Downloads() / mInstallerName; }
    fs::path Confirm() const { return Downloads() / (mInstallerName + ".confirm"); }

    // Starts a run whose installer records its checksum; notes what lies outside Downloads first.
    std::unique_ptr<TestSupport::RunningProgram> StartRun(const std::string& inSku, const std::string& inServer,
                                                          Environment inEnvironment = {},
                                                          const std::vector<std::string>& inWrapper = {})
    {
        mOutside = OutsideDownloads();
        inEnvironment.emplace_back("INSTALLER_CHECKSUMS", mChecksums.string());
        return StartUpdater(inSku, inServer, inEnvironment, "", inWrapper);
    }

    Environment Hanging() const { return {{"INSTALLER_HANG_PIDFILE", mHangPid.string()}}; }
    bool InstallerHangs() const { return fs::exists(mHangPid); }

    // Kills the installer that never exits, if one runs; true when there was one.
    bool KillHangingInstaller()
    {
        if (!fs::exists(mHangPid)) {
            return false;
        }
        const std::string pid = TestSupport::ReadFile(mHangPid);
        fs::remove(mHangPid);
        return TestSupport::KillProcess(std::atoi(pid.c_str()));
    }

    Lines DownloadsLeft() const
    {
        Lines names;
        for (const fs::directory_entry& entry : fs::directory_iterator(Downloads())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The Range headers of nginx's requests for the installer ("" when none), in order.
    Lines InstallerRangesAtNginx() const
    {
        Lines ranges;
        for (const auto& request : sNginx->Requests()) {
            const std::string uri = request.get<std::string>("uri");
            if (uri.size() >= mInstallerName.size() &&
                uri.compare(uri.size() - mInstallerName.size(), mInstallerName.size(), mInstallerName) == 0) {
                ranges.push_back(request.get<std::string>("range"));
            }
        }
        return ranges;
    }

    void ExpectNothingLost() const
    {
        ExpectOnlyThePublishedInstallerRan();
        ExpectConfirmFilesOnlyBesideCompleteFiles();
        EXPECT_EQ(OutsideDownloads(), mOutside) << "nothing outside Downloads is written";
    }

    void ExpectOnlyThePublishedInstallerRan() const
    {
        const Lines checksums = TestSupport::ReadLines(mChecksums);
        EXPECT_EQ(checksums.size(), InstallerRuns().size());
        for (const std::string& checksum : checksums) {
            EXPECT_EQ(checksum, mPublishedChecksum) << "an installer other than the published one ran";
        }
    }

    void ExpectConfirmFilesOnlyBesideCompleteFiles() const
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(Downloads())) {
            if (entry.path().extension() != ".confirm") {
                continue;
            }
            const fs::path file = entry.path().parent_path() / entry.path().stem();
            boost::property_tree::ptree confirm;
            boost::property_tree::read_json(entry.path().string(), confirm);
            EXPECT_EQ(confirm.get<std::string>("size"), std::to_string(mPublished.size())) << entry.path();
            EXPECT_EQ(TestSupport::ReadFile(file), mPublished) << entry.path() << " claims an incomplete download";
        }
    }

    // Every file and folder below the home folder but outside Downloads, with
    // its size and time of change. Left out: the tests' own records, and the
    // cache that the desktop libraries keep (dconf writes it under X).
    std::map<std::string, std::string> OutsideDownloads() const
    {
        const std::set<fs::path> records{mInstallerRecord, mProductRecord, mChecksums, mHangPid,
                                         mHome.Path() / "updater.log", mHome.Path() / "output.txt"};
        std::map<std::string, std::string> found;
        for (fs::recursive_directory_iterator it(mHome.Path()), end; it != end; ++it) {
            if (it->path() == Downloads() || it->path() == mHome.Path() / ".cache") {
                it.disable_recursion_pending();
                continue;
            }
            if (records.count(it->path()) != 0) {
                continue;
            }
            const bool file = fs::is_regular_file(it->path());
            found[it->path().string()] = (file ? std::to_string(fs::file_size(it->path())) : "folder") + "@" +
                                         std::to_string(fs::last_write_time(it->path()));
        }
        return found;
    }

    std::string mInstallerName;
    std::string mPublished;
    std::string mPublishedChecksum;
    std::map<std::string, std::string> mOutside;
    fs::path mChecksums = mHome.Path() / "installer-checksums.txt";
    fs::path mHangPid = mHome.Path() / "installer.pid";
};

// The network library's 60-second receive timeout ends a body that stops
// flowing; the download then resumes and the update completes.
TEST_F(FaultMatrixTest, StallLongerThanTheReceiveTimeoutIsResumed)
{
    constexpr int kStallRunTimeoutMs = 110000;
    FaultServer faults;
    const std::string server = PublishInstaller("fm-stall", 120000, "", faults.Url(""));
    FaultServer::Reply stalled = FaultServer::Make("200 OK", mPublished);
    stalled.sendBytes = 50000;
    stalled.stallUntilHangUp = true;
    faults.ProgramSequence(Target("fm-stall"), {stalled, PartialReply(mPublished, 50000 - kOverlap)});

    auto updater = StartRun("fm-stall", server);
    EXPECT_EQ(updater->Wait(kStallRunTimeoutMs), 0) << Log();
    const Lines requests = faults.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].find(RangeFrom(50000 - kOverlap)), std::string::npos) << requests[1];
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(false));
    EXPECT_EQ(InstallerRuns().size(), 1u);
    EXPECT_TRUE(DownloadsEmpty());
    ExpectNothingLost();
}

// After the install the updater asks the server again. A server that then
// takes the request and never answers holds nothing up: the window's thread
// never waits on it, and the product starts as the completed update calls
// for, long before the network's timeouts.
TEST_F(FaultMatrixTest, AnAnswerHeldAfterTheInstallHoldsNothingUp)
{
    const std::string sku = "fm-held-refresh";
    PublishInstaller(sku, 4096);
    const std::string path = "/api/resources/soft/" + sku + "/windows/latest";
    const std::string answer = TestSupport::ReadFile(sServed->Path() / path.substr(1));
    FaultServer resources;
    FaultServer::Reply held;
    held.silent = true;
    resources.ProgramSequence(path, {FaultServer::Make("200 OK", answer, "Content-Type: application/json\r\n"), held});

    auto updater = StartRun(sku, resources.Url(""));
    EXPECT_EQ(updater->Wait(kQuitTimeoutMs), 0) << "still running " << kQuitTimeoutMs << " ms in: " << Log();
    EXPECT_EQ(resources.Requests().size(), 2u);
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(false));
    EXPECT_EQ(InstallerRuns().size(), 1u);
    EXPECT_TRUE(DownloadsEmpty());
}

// A resume answered 416: never a confirm file, never an install from the
// partial file; the update fails with the flag unless a later retry is served.
struct RefusedResume {
    const char* name;
    std::size_t cutAt; // bytes of the first answer before the connection drops
    std::size_t total; // the total the 416 answer's Content-Range claims
    bool thenServed; // the retry after the 416 gets the rest
    Lines left; // what stays in Downloads
};

class RefusedResumeTest : public FaultMatrixTest, public ::testing::WithParamInterface<RefusedResume>
{
};

TEST_P(RefusedResumeTest, NeverConfirmsNorInstallsThePartialFile)
{
    const RefusedResume& fault = GetParam();
    FaultServer faults;
    const std::string sku = std::string("fm-416-") + fault.name;
    const std::string server = PublishInstaller(sku, 120000, "", faults.Url(""));
    FaultServer::Reply cut = FaultServer::Make("200 OK", mPublished);
    cut.sendBytes = fault.cutAt;
    const std::size_t resumeAt = fault.cutAt - kOverlap;
    const FaultServer::Reply refused = FaultServer::Make(
        "416 Range Not Satisfiable", "", "Content-Range: bytes */" + std::to_string(fault.total) + "\r\n");
    std::vector<FaultServer::Reply> replies{cut, refused};
    if (fault.thenServed) {
        replies.push_back(PartialReply(mPublished, resumeAt));
    }
    faults.ProgramSequence(Target(sku), replies);

    auto updater = StartRun(sku, server);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(!fault.thenServed));
    EXPECT_EQ(InstallerRuns().size(), fault.thenServed ? 1u : 0u);
    const Lines requests = faults.Requests();
    ASSERT_GE(requests.size(), 2u);
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_NE(requests[i].find(RangeFrom(resumeAt)), std::string::npos) << "the partial file is kept";
    }
    EXPECT_EQ(DownloadsLeft(), fault.left);
    ExpectNothingLost();
}

INSTANTIATE_TEST_SUITE_P(
    FaultMatrix, RefusedResumeTest,
    ::testing::Values(
        // Accepted as "already complete": the size check finds the file longer and removes it.
        RefusedResume{"ClaimsTheFileEndsAtTheResume", 50000, 50000 - kOverlap, false, {}},
        // Refused with little on disk: a download error at once.
        RefusedResume{"ShrunkBelowTheResume", 50000, 10000, false, {"fm-416-ShrunkBelowTheResume-setup.exe"}},
        // Refused far into the file: interrupted, retried without progress, given up.
        RefusedResume{"RefusedOnEveryRetry", 100000, 120000, false, {"fm-416-RefusedOnEveryRetry-setup.exe"}},
        RefusedResume{"RefusedOnceThenServed", 100000, 120000, true, {}}),
    [](const auto& inInfo) { return std::string(inInfo.param.name); });

// A download already in Downloads at start, with a confirm file that cannot
// be trusted: the run starts the download afresh and completes the update.
struct LeftConfirm {
    const char* name;
    bool completeFile; // else the first 60000 bytes
    std::string (*text)(std::size_t inPublishedSize);
};

class LeftConfirmTest : public FaultMatrixTest, public ::testing::WithParamInterface<LeftConfirm>
{
};

TEST_P(LeftConfirmTest, DownloadStartsAfreshAndCompletes)
{
    const LeftConfirm& left = GetParam();
    const std::string sku = std::string("fm-confirm-") + left.name;
    const std::string server = PublishInstaller(sku, 120000);
    TestSupport::WriteFile(Downloaded(), left.completeFile ? mPublished : mPublished.substr(0, 60000));
    TestSupport::WriteFile(Confirm(), left.text(mPublished.size()));

    auto updater = StartRun(sku, server);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(false));
    EXPECT_EQ(InstallerRangesAtNginx(), Lines{""}) << "one whole download, from the start";
    EXPECT_EQ(InstallerRuns().size(), 1u);
    EXPECT_TRUE(DownloadsEmpty());
    ExpectNothingLost();
}

INSTANTIATE_TEST_SUITE_P(
    FaultMatrix, LeftConfirmTest,
    ::testing::Values(
        LeftConfirm{"Corrupt", true,
                    [](std::size_t inSize) { return "{\"size\": \"" + std::to_string(inSize) + "\","; }},
        LeftConfirm{"Empty", true, [](std::size_t) { return std::string(); }},
        LeftConfirm{"SizeOfMegabytesOfDigits", true,
                    [](std::size_t) { return "{\"size\": \"" + std::string(4 << 20, '9') + "\"}"; }},
        LeftConfirm{"SizeIsAnObject", true, [](std::size_t) { return std::string("{\"size\": {\"bytes\": \"1\"}}"); }},
        LeftConfirm{"SeveralMegabytes", true,
                    [](std::size_t inSize) {
                        return "{\"size\": \"" + std::to_string(inSize) + "\", \"padding\": \"" +
                               std::string(6 << 20, 'p') + "\"}";
                    }},
        LeftConfirm{"ClaimsAPartialFileComplete", false,
                    [](std::size_t inSize) {
                        return "{\"size\": \"" + std::to_string(inSize) + "\", \"extension\": \".exe\"}";
                    }}),
    [](const auto& inInfo) { return std::string(inInfo.param.name); });

// Nothing can be written where the download goes: the update fails and the
// product is relaunched with the flag.
TEST_F(FaultMatrixTest, ReadOnlyDownloadsFailsTheUpdate)
{
    const std::string server = PublishInstaller("fm-readonly", 120000);
    fs::permissions(Downloads(), fs::owner_read | fs::owner_exe | fs::group_read | fs::group_exe);
    auto updater = StartRun("fm-readonly", server, {}, TestSupport::WithoutFileAccessOverride());
    const int exitCode = updater->Wait(kRunTimeoutMs);
    fs::permissions(Downloads(), fs::owner_all);
    EXPECT_EQ(exitCode, 0) << Log();
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(true));
    EXPECT_TRUE(InstallerRuns().empty());
    EXPECT_TRUE(DownloadsEmpty());
    ExpectNothingLost();
}

// Asked to quit while the installer never ends: the updater waits for it (the
// manager's destruction joins the install thread), ends with no relaunch once
// it is killed, keeps the verified download, and the next run completes.
enum class QuitBy { CloseButton, Interrupt };

class QuitDuringInstallTest : public FaultMatrixTest, public ::testing::WithParamInterface<QuitBy>
{
};

TEST_P(QuitDuringInstallTest, WaitsForTheInstallerAndLosesNothing)
{
    const std::string sku = GetParam() == QuitBy::CloseButton ? "fm-close" : "fm-interrupt";
    const std::string server = PublishInstaller(sku, 120000);
    auto updater = StartRun(sku, server, Hanging());
    ASSERT_TRUE(WaitFor([&] { return InstallerHangs(); }, kRunTimeoutMs)) << Log();
    if (GetParam() == QuitBy::CloseButton) {
        ClickCloseButton();
    } else {
        updater->Signal(SIGINT);
    }
    ASSERT_TRUE(WaitFor([&] { return Log().find(" Terminate UpdateManager") != std::string::npos; }, kRunTimeoutMs))
        << "the quit never reached the update manager: " << Log();
    sXvfb->Screenshot(kScreenshots / ("updater-quit-while-installing-" + sku + ".png"));
    // Still there once the silent run is killed: the interactive retry comes, and hangs as well.
    ASSERT_TRUE(KillHangingInstaller());
    ASSERT_TRUE(WaitFor([&] { return InstallerHangs() && InstallerRuns().size() == 2; }, kRunTimeoutMs))
        << "the updater ended while its installer was running: " << Log();
    KillHangingInstaller();
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_FALSE(fs::exists(mProductRecord)) << "quit before the update completed: no relaunch";
    EXPECT_EQ(DownloadsLeft(), (Lines{mInstallerName, mInstallerName + ".confirm"})) << "the verified download stays";
    ExpectNothingLost();

    fs::remove(mInstallerRecord);
    fs::remove(mChecksums);
    auto again = StartRun(sku, server);
    EXPECT_EQ(again->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(false));
    EXPECT_EQ(InstallerRuns().size(), 1u);
    EXPECT_TRUE(DownloadsEmpty());
    ExpectNothingLost();
}

INSTANTIATE_TEST_SUITE_P(FaultMatrix, QuitDuringInstallTest, ::testing::Values(QuitBy::CloseButton, QuitBy::Interrupt),
                         [](const auto& inInfo) {
                             return std::string(inInfo.param == QuitBy::CloseButton ? "CloseButton" : "Interrupt");
                         });

// Closed while the server holds the download: the updater ends at once, not
// after the receive timeout.
class CloseDuringStallTest : public UpdaterFixture, public ::testing::WithParamInterface<Stall>
{
};

TEST_P(CloseDuringStallTest, EndsAtOnceWithoutRelaunch)
{
    CloseWhileTheServerStalls(GetParam());
}

INSTANTIATE_TEST_SUITE_P(FaultMatrix, CloseDuringStallTest,
                         ::testing::Values(Stall::MidBody, Stall::RefusedBody, Stall::MidHead, Stall::TlsHandshake),
                         [](const auto& inInfo) { return StallName(inInfo.param); });

// kill -9 at several points of a run: what it leaves is consistent, and a
// second run completes the update.
enum class KillPoint { DuringDownload, AtTheConfirmFile, DuringInstall };

class KilledRunTest : public FaultMatrixTest, public ::testing::WithParamInterface<KillPoint>
{
};

TEST_P(KilledRunTest, SecondRunCompletesTheUpdate)
{
    const std::string sku = "fm-kill-" + std::to_string(static_cast<int>(GetParam()));
    const std::string server = PublishInstaller(sku, 3 << 20, "slow");
    auto updater = StartRun(sku, server, Hanging());
    switch (GetParam()) {
    case KillPoint::DuringDownload:
        ASSERT_TRUE(WaitFor([&] { return Corvane::UpdateManager::FileSizeOrZero(Downloaded()) > 300000; },
                            kRunTimeoutMs));
        break;
    case KillPoint::AtTheConfirmFile:
        ASSERT_TRUE(WaitFor([&] { return fs::exists(Confirm()); }, kRunTimeoutMs, 1));
        break;
    case KillPoint::DuringInstall:
        ASSERT_TRUE(WaitFor([&] { return InstallerHangs(); }, kRunTimeoutMs));
        break;
    }
    updater->Signal(SIGKILL);
    updater->Wait(kRunTimeoutMs);
    EXPECT_FALSE(fs::exists(mProductRecord));
    ExpectNothingLost();
    KillHangingInstaller();

    auto again = StartRun(sku, server);
    EXPECT_EQ(again->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(false));
    EXPECT_GE(InstallerRuns().size(), 1u);
    EXPECT_TRUE(DownloadsEmpty());
    ExpectNothingLost();
}

INSTANTIATE_TEST_SUITE_P(FaultMatrix, KilledRunTest,
                         ::testing::Values(KillPoint::DuringDownload, KillPoint::AtTheConfirmFile,
                                           KillPoint::DuringInstall),
                         [](const auto& inInfo) {
                             switch (inInfo.param) {
                             case KillPoint::DuringDownload:
                                 return std::string("DuringDownload");
                             case KillPoint::AtTheConfirmFile:
                                 return std::string("AtTheConfirmFile");
                             default:
                                 return std::string("DuringInstall");
                             }
                         });
