#include "updatemanager/src/download/BackgroundDownloader.h"
#include "Corvane/UpdateManager/DownloadFile.h"

#include "Corvane/UpdateManager/FileChecksum.h"

#include "tests/support/FaultServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestData.h"

#include <Poco/Net/HTTPClientSession.h>
#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <iostream>
#include <thread>

namespace fs = boost::filesystem;
using Corvane::UpdateManager::BackgroundDownloader;
using Corvane::UpdateManager::ComputeFileChecksum;
using Corvane::UpdateManager::DownloadRequest;
using TestSupport::FaultServer;
using TestSupport::NginxServer;
using TestSupport::PatternBytes;

namespace {

constexpr std::size_t kFileSize = 100000;
constexpr std::size_t kSlowFileSize = 4 << 20;

constexpr std::chrono::seconds kPatience{60};

bool Running(const BackgroundDownloader& inDownloader)
{
    return inDownloader.mStatus == BackgroundDownloader::kNotStarted ||
           inDownloader.mStatus == BackgroundDownloader::kRunning;
}

// Polls as the window does, reading the progress values while the task
// writes them, so that a thread sanitizer sees both sides; then lets the task
// finish (it closes the file and logs after its last status).
void WaitForEnd(const BackgroundDownloader& inDownloader)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (Running(inDownloader)) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the download never ended: still running after " << kPatience.count() << " s";
            break;
        }
        EXPECT_LE(inDownloader.GetOverallProgress(), 1.0);
        EXPECT_GE(inDownloader.mSize, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (inDownloader.mTask.valid() &&
        inDownloader.mTask.wait_until(deadline) != std::future_status::ready) {
        ADD_FAILURE() << "the download task never returned after its last status";
    }
}

// Sends every plain HTTP request of the scope through a proxy on loopback.
class ScopedProxy
{
public:
    explicit ScopedProxy(std::uint16_t inPort)
    {
        Poco::Net::HTTPClientSession::ProxyConfig config;
        config.host = "127.0.0.1";
        config.port = inPort;
        Poco::Net::HTTPClientSession::setGlobalProxyConfig(config);
    }
    ~ScopedProxy() { Poco::Net::HTTPClientSession::setGlobalProxyConfig({}); }
    ScopedProxy(const ScopedProxy&) = delete;
    ScopedProxy& operator=(const ScopedProxy&) = delete;
};

} // namespace

class BackgroundDownloaderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sRoot = std::make_unique<TestSupport::TempDir>();
        fs::create_directories(sRoot->Path() / "dl");
        fs::create_directories(sRoot->Path() / "slow");
        TestSupport::WriteFile(sRoot->Path() / "dl" / "setup.exe", PatternBytes(kFileSize));
        TestSupport::WriteFile(sRoot->Path() / "dl" / "big.bin", PatternBytes(kSlowFileSize));
        TestSupport::WriteFile(sRoot->Path() / "slow" / "big.bin", PatternBytes(kSlowFileSize));
        for (const int size : {10, 20, 30}) {
            TestSupport::WriteFile(sRoot->Path() / "dl" / ("part" + std::to_string(size) + ".bin"), PatternBytes(size));
        }
        NginxServer::Options options;
        options.extraDirectives = "  location /slow/ { limit_rate 256k; }";
        sNginx = std::make_unique<NginxServer>(sRoot->Path(), options);
        sChecksum = ComputeFileChecksum(sRoot->Path() / "dl" / "setup.exe");
    }
    static void TearDownTestSuite()
    {
        sNginx.reset();
        sRoot.reset();
    }

    DownloadRequest Request(const std::string& inPath, const std::string& inChecksum = sChecksum)
    {
        DownloadRequest request;
        request.mUrl = sNginx->HttpUrl(inPath);
        request.mDestination = (mDownloads.Path() / fs::path(inPath).filename()).string();
        request.mExpectedChecksum = inChecksum;
        request.mExpectedSize = kFileSize;
        return request;
    }

    // Runs a single download to its end; returns the Range header the server saw.
    std::string Download(const DownloadRequest& inRequest)
    {
        const std::size_t before = sNginx->Requests().size();
        mDownloader.StartDownload(inRequest, true);
        WaitForEnd(mDownloader);
        const auto requests = sNginx->Requests(before + 1);
        return requests.size() > before ? requests.back().get<std::string>("range") : "<no request>";
    }

    // A request for a file that the fault server answers with inReply.
    DownloadRequest FaultRequest(FaultServer& ioFaults, const FaultServer::Reply& inReply,
                                 const std::string& inChecksum = sChecksum)
    {
        ioFaults.Program("/setup.exe", inReply);
        DownloadRequest request = Request("/setup.exe", inChecksum);
        request.mUrl = ioFaults.Url("/setup.exe");
        return request;
    }

    void RunToEnd(const DownloadRequest& inRequest)
    {
        mDownloader.StartDownload(inRequest, true);
        WaitForEnd(mDownloader);
    }

    static std::unique_ptr<TestSupport::TempDir> sRoot;
    static std::unique_ptr<NginxServer> sNginx;
    static std::string sChecksum;
    TestSupport::TempDir mDownloads;
    BackgroundDownloader mDownloader;
};

std::unique_ptr<TestSupport::TempDir> BackgroundDownloaderTest::sRoot;
std::unique_ptr<NginxServer> BackgroundDownloaderTest::sNginx;
std::string BackgroundDownloaderTest::sChecksum;

TEST_F(BackgroundDownloaderTest, FreshDownloadIsVerified)
{
    TestSupport::LogCapture log;
    const DownloadRequest request = Request("/dl/setup.exe");
    EXPECT_EQ(Download(request), "");
    EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kComplete);
    EXPECT_EQ(mDownloader.mComputedChecksum, sChecksum);
    EXPECT_EQ(mDownloader.mExtension, ".exe");
    EXPECT_EQ(mDownloader.mSize, static_cast<std::int64_t>(kFileSize));
    EXPECT_DOUBLE_EQ(mDownloader.GetOverallProgress(), 1.0);
    EXPECT_EQ(TestSupport::ReadFile(request.mDestination), PatternBytes(kFileSize));
    EXPECT_TRUE(log.Contains("| download    | info    | Download -> \"" + request.mDestination + "\"\n[LOG] ## inMsg.mExpectedSize = 100000\n"));
    EXPECT_TRUE(log.Contains("| download    | notice  | Download complete (\"" + request.mDestination + "\") "));
}

struct ResumeCase {
    const char* name;
    std::size_t onDisk;
    const char* range;
};

void PrintTo(const ResumeCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

class BackgroundDownloaderResumeTest : public BackgroundDownloaderTest,
                                       public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(BackgroundDownloaderResumeTest, FetchesTheTailAgain)
{
    TestSupport::LogCapture log;
    const DownloadRequest request = Request("/dl/setup.exe");
    // A partial file whose tail is garbage: the overlap must overwrite it.
    std::string partial = PatternBytes(GetParam().onDisk);
    partial.replace(partial.size() - 100, 100, 100, '#');
    TestSupport::WriteFile(request.mDestination, partial);
    EXPECT_EQ(Download(request), GetParam().range);
    EXPECT_TRUE(log.Contains("| Download (resume)\n"));
    EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kComplete);
    EXPECT_EQ(ComputeFileChecksum(request.mDestination), sChecksum);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackgroundDownloaderResumeTest, ::testing::Values(
    ResumeCase{"LargePartialFromItsTailMinusOverlap", 100000, "bytes=67232-"},
    ResumeCase{"SmallPartialFromZero", 20000, ""}));

TEST_F(BackgroundDownloaderTest, ComponentWithWrongSizeOnDiskRestarts)
{
    TestSupport::LogCapture log;
    DownloadRequest request = Request("/dl/part30.bin", "");
    request.mExpectedSize = 30;
    request.mStartingPosition = 8000; // what the caller believed
    TestSupport::WriteFile(request.mDestination, std::string(5000, 'x'));
    const std::size_t before = sNginx->Requests().size();
    mDownloader.StartComponentDownloads({request});
    WaitForEnd(mDownloader);
    EXPECT_TRUE(log.Contains("| Download (restart): the file is already existing but has the wrong size\n"));
    EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kComplete);
    EXPECT_EQ(sNginx->Requests(before + 1).back().get<std::string>("range"), "");
    EXPECT_EQ(TestSupport::ReadFile(request.mDestination), PatternBytes(30));
}

TEST_F(BackgroundDownloaderTest, PauseKeepsThePartialFileAndResumeCompletes)
{
    DownloadRequest request = Request("/slow/big.bin", "");
    request.mExpectedSize = kSlowFileSize;
    mDownloader.StartDownload(request, true);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (mDownloader.mSize < 100000 && Running(mDownloader) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(mDownloader.mSize.load(), 100000) << "the slow download never reached 100000 bytes (status "
                                                << mDownloader.mStatus.load() << ")";
    mDownloader.PauseAndWait();
    EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kPaused);
    EXPECT_EQ(mDownloader.mKeepRunning, 1);
    const auto kept = static_cast<std::int64_t>(fs::file_size(request.mDestination));
    EXPECT_GE(kept, 100000);
    EXPECT_LT(kept, static_cast<std::int64_t>(kSlowFileSize));

    request.mUrl = sNginx->HttpUrl("/dl/big.bin"); // the same bytes, served at full speed
    EXPECT_EQ(Download(request), "bytes=" + std::to_string(kept - BackgroundDownloader::kResumeOverlap) + "-");
    EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kComplete);
    EXPECT_EQ(TestSupport::ReadFile(request.mDestination), PatternBytes(kSlowFileSize));
}

TEST_F(BackgroundDownloaderTest, ConnectionCutMidBodyKeepsTheBytes)
{
    FaultServer faults;
    FaultServer::Reply reply = FaultServer::Make("200 OK", PatternBytes(kFileSize));
    reply.sendBytes = 50000;
    const DownloadRequest request = FaultRequest(faults, reply);
    RunToEnd(request);
    EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kInterrupted);
    EXPECT_EQ(fs::file_size(request.mDestination), 50000u);
}

TEST_F(BackgroundDownloaderTest, NotFoundFailsANewFileAndInterruptsAResume)
{
    TestSupport::LogCapture log;
    const DownloadRequest request = Request("/dl/missing.exe");
    Download(request);
    EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kFailed);
    EXPECT_TRUE(log.Contains("| download    | warning | Download unknown error (size: 0)\n"));
    EXPECT_TRUE(fs::exists(request.mDestination));

    TestSupport::WriteFile(request.mDestination, PatternBytes(kFileSize));
    EXPECT_EQ(Download(request), "bytes=67232-");
    EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kInterrupted);
    EXPECT_EQ(fs::file_size(request.mDestination), kFileSize);
}

// A refused answer is read only as far as its log line needs, so an endless
// body neither holds the task nor a pause that waits for it.
TEST_F(BackgroundDownloaderTest, RefusedAnswerWithEndlessBodyEnds)
{
    FaultServer faults;
    FaultServer::Reply reply = FaultServer::Make("500 Internal Server Error", PatternBytes(4096), "", false);
    reply.endless = true;
    const DownloadRequest request = FaultRequest(faults, reply);
    RunToEnd(request);
    ASSERT_EQ(mDownloader.mStatus, BackgroundDownloader::kFailed);
    mDownloader.PauseAndWait();
    EXPECT_EQ(fs::file_size(request.mDestination), 0u);
}

// A body without a length is read only up to the size the answer gave, and
// any body when a signed manifest vouches for that size: one that goes on is
// refused there, and nothing of it is kept.
TEST_F(BackgroundDownloaderTest, BodyPassingItsAllowedSizeIsRefused)
{
    struct {
        const char* name;
        bool withLength;
        bool signedSize;
    } const cases[] = {{"endless, no length", false, false}, {"longer, signed size", true, true}};
    for (const auto& c : cases) {
        FaultServer faults;
        FaultServer::Reply reply = FaultServer::Make("200 OK", PatternBytes(kFileSize + 70000), "", c.withLength);
        reply.endless = !c.withLength;
        DownloadRequest request = FaultRequest(faults, reply);
        request.mSigned = c.signedSize;
        RunToEnd(request);
        EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kFailed) << c.name;
        EXPECT_FALSE(fs::exists(request.mDestination)) << c.name;
    }
}

// The server's Content-Disposition names what the file is, unless a signed
// manifest vouches for its name: a ".zip" it forces is then ignored.
TEST_F(BackgroundDownloaderTest, ASignedNameOutweighsTheServersContentDisposition)
{
    for (const bool isSigned : {false, true}) {
        FaultServer faults;
        const FaultServer::Reply reply = FaultServer::Make(
            "200 OK", PatternBytes(kFileSize), "Content-Disposition: attachment; filename=\"setup.zip\"\r\n");
        DownloadRequest request = FaultRequest(faults, reply);
        request.mSigned = isSigned;
        fs::remove(request.mDestination);
        RunToEnd(request);
        ASSERT_EQ(mDownloader.mStatus, BackgroundDownloader::kComplete);
        EXPECT_EQ(mDownloader.mExtension, isSigned ? ".exe" : ".zip");
    }
}

// With a SHA-256 given, it decides with the MD5: either differing fails the download.
TEST_F(BackgroundDownloaderTest, ASha256GivenMustMatchAsTheMd5Must)
{
    TestSupport::TempDir expected;
    TestSupport::WriteFile(expected.Path() / "f", PatternBytes(kFileSize));
    const std::string sha256 = Corvane::UpdateManager::ComputeFileSha256(expected.Path() / "f");
    for (const std::string& given : {sha256, std::string(64, '0')}) {
        DownloadRequest request = Request("/dl/setup.exe");
        request.mExpectedSha256 = given;
        fs::remove(request.mDestination);
        RunToEnd(request);
        EXPECT_EQ(mDownloader.mStatus, given == sha256 ? BackgroundDownloader::kComplete : BackgroundDownloader::kFailed)
            << given;
    }
}

// A pause reaches the task wherever the server holds it: waiting for the
// answer, in the middle of the body, or draining a refused body. The server's
// next byte is scheduled kNextByte later, well before the 60 s receive
// timeout: the task ends paused before that byte is sent (the time it took is
// printed), and keeps what arrived.
constexpr std::chrono::seconds kNextByte{30};

struct StallCase {
    const char* name;
    FaultServer::Reply reply;
    std::uintmax_t kept; // bytes received before the stall, in the file after the pause
};

void PrintTo(const StallCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

FaultServer::Reply Stalled(FaultServer::Reply inReply, std::size_t inSendBytes)
{
    inReply.sendBytes = inSendBytes;
    inReply.stallMs = static_cast<int>(std::chrono::milliseconds(kNextByte).count());
    inReply.sendRestAfterStall = true;
    return inReply;
}

FaultServer::Reply Silent()
{
    FaultServer::Reply reply = Stalled(FaultServer::Make("200 OK", PatternBytes(kFileSize)), 0);
    reply.silent = true;
    return reply;
}

class BackgroundDownloaderStopTest : public BackgroundDownloaderTest, public ::testing::WithParamInterface<StallCase>
{
};

TEST_P(BackgroundDownloaderStopTest, PauseEndsAStalledTransferAtOnce)
{
    FaultServer faults;
    const DownloadRequest request = FaultRequest(faults, GetParam().reply);
    mDownloader.StartDownload(request, true);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    const auto reached = [&] {
        return !faults.Requests().empty() && mDownloader.mSize >= static_cast<std::int64_t>(GetParam().kept);
    };
    while (!reached() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(reached()) << "the transfer never got to the stall: " << mDownloader.mSize;

    const auto asked = std::chrono::steady_clock::now();
    auto pause = std::async(std::launch::async, [this] { mDownloader.PauseAndWait(); });
    ASSERT_EQ(pause.wait_for(kPatience), std::future_status::ready) << "the pause never returned";
    EXPECT_EQ(faults.RestSent(), 0) << "the pause waited for the server's next byte";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    std::cout << "[ measured ] " << GetParam().name << ": the pause took " << took.count() << " ms" << std::endl;
    EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kPaused);
    EXPECT_EQ(mDownloader.mKeepRunning, 1);
    EXPECT_EQ(fs::file_size(request.mDestination), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackgroundDownloaderStopTest, ::testing::Values(
    StallCase{"NoAnswer", Silent(), 0},
    // Whole chunks: a body of known length is read in chunks of 8192 bytes.
    StallCase{"MidBody", Stalled(FaultServer::Make("200 OK", PatternBytes(kFileSize)), 6 * 8192), 6 * 8192},
    StallCase{"RefusedBody", Stalled(FaultServer::Make("500 Internal Server Error", PatternBytes(4096)), 100), 0},
    StallCase{"RefusedBodyWithoutLength",
              Stalled(FaultServer::Make("500 Internal Server Error", PatternBytes(4096), "", false), 100), 0},
    StallCase{"MidBodyWithoutLength",
              Stalled(FaultServer::Make("200 OK", PatternBytes(kFileSize), "", false), 50000), 50000}),
    [](const auto& inInfo) { return std::string(inInfo.param.name); });

struct WholeFileCase {
    const char* name;
    std::size_t served;
};

void PrintTo(const WholeFileCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

class BackgroundDownloaderWholeFileTest : public BackgroundDownloaderTest,
                                          public ::testing::WithParamInterface<WholeFileCase> {};

// A server that ignores the Range sends the whole file: it replaces the part on disk.
TEST_P(BackgroundDownloaderWholeFileTest, ReplacesThePartOnDisk)
{
    const std::string served = PatternBytes(GetParam().served);
    TestSupport::TempDir expected;
    TestSupport::WriteFile(expected.Path() / "f", served);
    FaultServer faults;
    const DownloadRequest request =
        FaultRequest(faults, FaultServer::Make("200 OK", served), ComputeFileChecksum(expected.Path() / "f"));
    TestSupport::WriteFile(request.mDestination, PatternBytes(kFileSize));
    RunToEnd(request);
    EXPECT_NE(faults.Requests().back().find("\r\nRange: bytes=67232-\r\n"), std::string::npos);
    EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kComplete);
    EXPECT_EQ(mDownloader.mSize, static_cast<std::int64_t>(served.size()));
    EXPECT_TRUE(TestSupport::ReadFile(request.mDestination) == served);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackgroundDownloaderWholeFileTest, ::testing::Values(
    WholeFileCase{"LongerThanThePart", 150000},
    WholeFileCase{"ShorterThanThePart", 90000}));

TEST_F(BackgroundDownloaderTest, PartFromTheWrongOffsetIsNotWritten)
{
    FaultServer faults;
    const DownloadRequest request = FaultRequest(faults, FaultServer::Make("206 Partial Content", std::string(kFileSize, 'Z'),
                                                                           "Content-Range: bytes 0-99999/150000\r\n"));
    TestSupport::WriteFile(request.mDestination, PatternBytes(kFileSize));
    RunToEnd(request);
    EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kInterrupted); // more than the overlap on disk
    EXPECT_TRUE(TestSupport::ReadFile(request.mDestination) == PatternBytes(kFileSize));
}

enum class Serve { Nginx, WithoutLength, WholeFileToARange, AsAComponent };

struct StreamedCase {
    const char* name;
    std::size_t onDisk; // pattern bytes on disk before, their last 100 garbage
    std::size_t cutAt; // when not 0, an earlier attempt broke off after this many bytes
    Serve serve;
};

void PrintTo(const StreamedCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

class BackgroundDownloaderStreamedTest : public BackgroundDownloaderTest,
                                         public ::testing::WithParamInterface<StreamedCase> {};

// The MD5 taken from the arriving body is the one of the file it leaves.
TEST_P(BackgroundDownloaderStreamedTest, ChecksumOfTheBodyIsTheFilesOne)
{
    const StreamedCase& param = GetParam();
    FaultServer faults;
    DownloadRequest request = Request("/dl/setup.exe");
    if (param.onDisk > 0) {
        std::string partial = PatternBytes(param.onDisk);
        partial.replace(partial.size() - 100, 100, 100, '#');
        TestSupport::WriteFile(request.mDestination, partial);
    }
    if (param.cutAt > 0) {
        FaultServer::Reply cut = FaultServer::Make("200 OK", PatternBytes(kFileSize));
        cut.sendBytes = param.cutAt;
        RunToEnd(FaultRequest(faults, cut));
        ASSERT_EQ(mDownloader.mStatus, BackgroundDownloader::kInterrupted);
    }
    if (param.serve == Serve::WithoutLength || param.serve == Serve::WholeFileToARange) {
        const bool withLength = param.serve == Serve::WholeFileToARange;
        request = FaultRequest(faults, FaultServer::Make("200 OK", PatternBytes(kFileSize), "", withLength));
    }
    if (param.serve == Serve::AsAComponent) {
        request.mStartingPosition = 8000; // not what is on disk: a restart
        mDownloader.StartComponentDownloads({request});
        WaitForEnd(mDownloader);
    } else {
        RunToEnd(request);
    }
    ASSERT_EQ(mDownloader.mStatus, BackgroundDownloader::kComplete);
    EXPECT_EQ(mDownloader.mStreamedChecksum, sChecksum);
    EXPECT_EQ(ComputeFileChecksum(request.mDestination), sChecksum);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackgroundDownloaderStreamedTest, ::testing::Values(
    StreamedCase{"Fresh", 0, 0, Serve::Nginx},
    StreamedCase{"FreshWithoutLength", 0, 0, Serve::WithoutLength},
    StreamedCase{"ResumedFromTheTail", 90000, 0, Serve::Nginx},
    StreamedCase{"ResumedFromZero", 20000, 0, Serve::Nginx},
    StreamedCase{"RestartedForTheWrongSize", 5000, 0, Serve::AsAComponent},
    StreamedCase{"RestartedForTheWholeFile", 90000, 0, Serve::WholeFileToARange},
    StreamedCase{"CutThenResumed", 0, 50000, Serve::Nginx}));

// A body that leaves bytes of the old file behind it says nothing of them:
// the file is read, and its own checksum is reported.
TEST_F(BackgroundDownloaderTest, BodyThatDoesNotCoverTheFileIsNotTrusted)
{
    const DownloadRequest request = Request("/dl/setup.exe");
    std::string partial = PatternBytes(kFileSize + 20000);
    partial.replace(partial.size() - 100, 100, 100, '#');
    TestSupport::WriteFile(request.mDestination, partial);
    TestSupport::TempDir expected;
    TestSupport::WriteFile(expected.Path() / "f", partial);
    EXPECT_EQ(Download(request), "bytes=87232-");
    EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kFailed);
    EXPECT_EQ(mDownloader.mStreamedChecksum, "");
    EXPECT_EQ(mDownloader.mComputedChecksum, ComputeFileChecksum(expected.Path() / "f"));
}

TEST_F(BackgroundDownloaderTest, ChecksumMismatchRemovesTheFile)
{
    TestSupport::LogCapture log;
    const DownloadRequest request = Request("/dl/setup.exe", std::string(32, '0'));
    Download(request);
    EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kFailed);
    EXPECT_FALSE(fs::exists(request.mDestination));
    EXPECT_EQ(mDownloader.mComputedChecksum, sChecksum);
    EXPECT_TRUE(log.Contains("| error   | Bad checksum for " + request.mDestination + "\n[LOG] ## checksum = " + sChecksum +
                             "\n[LOG] ## inMsg.mExpectedChecksum = 00000000000000000000000000000000\n"));
    EXPECT_TRUE(log.Contains("| notice  | Download failed, remove file \"" + request.mDestination + "\"\n"));
}

TEST_F(BackgroundDownloaderTest, NoExpectedChecksumCompletesUnverified)
{
    TestSupport::LogCapture log;
    const DownloadRequest request = Request("/dl/setup.exe", "");
    Download(request);
    EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kComplete);
    EXPECT_EQ(mDownloader.mComputedChecksum, "");
    EXPECT_TRUE(log.Contains("| warning | No expected checksum for " + request.mDestination + ". Can't verify download.\n"));
}

// One download waited for, as the download bench runs it: the downloader's
// end, with a refused file gone and a checked one whole.
TEST_F(BackgroundDownloaderTest, DownloadFileWaitsForTheCheckedEnd)
{
    using Corvane::UpdateManager::DownloadFile;
    using Corvane::UpdateManager::DownloadOutcome;
    const DownloadRequest refused = Request("/dl/setup.exe", std::string(32, '0'));
    EXPECT_EQ(DownloadFile(refused), DownloadOutcome::Failed);
    EXPECT_FALSE(fs::exists(refused.mDestination));
    EXPECT_EQ(DownloadFile(Request("/dl/missing.exe")), DownloadOutcome::Failed);
    const DownloadRequest checked = Request("/dl/setup.exe");
    EXPECT_EQ(DownloadFile(checked), DownloadOutcome::Complete);
    EXPECT_EQ(TestSupport::ReadFile(checked.mDestination), PatternBytes(kFileSize));
}

TEST_F(BackgroundDownloaderTest, FtpUrlFailsAtOnce)
{
    TestSupport::LogCapture log;
    DownloadRequest request = Request("/dl/setup.exe");
    request.mUrl = "FTP://127.0.0.1/setup.exe";
    mDownloader.StartDownload(request, true);
    EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kFailed);
    EXPECT_TRUE(log.Contains("| error   | Error while downloading FTP://127.0.0.1/setup.exe to "));
}

// A host name that begins with "ftp" is no ftp URL: without a scheme it is http.
TEST_F(BackgroundDownloaderTest, SchemelessUrlOfAnFtpHostIsHttp)
{
    FaultServer proxy;
    proxy.Program("http://ftp.example.com:80/setup.exe", FaultServer::Make("200 OK", PatternBytes(kFileSize)));
    ScopedProxy through(proxy.Port());
    DownloadRequest request = Request("/setup.exe");
    request.mUrl = "ftp.example.com/setup.exe";
    RunToEnd(request);
    EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kComplete);
    EXPECT_TRUE(TestSupport::ReadFile(request.mDestination) == PatternBytes(kFileSize));
}

TEST_F(BackgroundDownloaderTest, ComponentsSkipAndDownloadInOrder)
{
    std::vector<DownloadRequest> requests;
    for (const int size : {10, 20, 30}) {
        DownloadRequest request = Request("/dl/part" + std::to_string(size) + ".bin", "");
        request.mExpectedSize = size;
        request.mHash = "hash" + std::to_string(size);
        requests.push_back(request);
    }
    mDownloader.mSkippedHashes = {"hash20"};
    const std::size_t before = sNginx->Requests().size();
    mDownloader.StartComponentDownloads(requests);
    EXPECT_EQ(mDownloader.mTotalExpectedSize, 40);
    WaitForEnd(mDownloader);
    EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kComplete);
    EXPECT_EQ(mDownloader.mCurrentIndex, -1);
    EXPECT_EQ(sNginx->Requests(before + 2).size(), before + 2);
    EXPECT_TRUE(fs::exists(requests[0].mDestination));
    EXPECT_FALSE(fs::exists(requests[1].mDestination));
    EXPECT_TRUE(fs::exists(requests[2].mDestination));
    EXPECT_TRUE(mDownloader.mSkippedHashes.empty());
}

TEST_F(BackgroundDownloaderTest, EverythingSkippedStartsNothingAndForgetsAnEarlierRun)
{
    DownloadRequest request = Request("/dl/part10.bin", "");
    request.mExpectedSize = 10;
    request.mHash = "h";
    mDownloader.StartComponentDownloads({request});
    WaitForEnd(mDownloader);
    ASSERT_EQ(mDownloader.mStatus, BackgroundDownloader::kComplete);

    fs::remove(request.mDestination);
    mDownloader.mSkippedHashes = {"h"};
    mDownloader.StartComponentDownloads({request});
    EXPECT_EQ(mDownloader.mStatus, BackgroundDownloader::kNotStarted);
    EXPECT_FALSE(mDownloader.mTask.valid());
    EXPECT_DOUBLE_EQ(mDownloader.GetOverallProgress(), 0.0);
    EXPECT_DOUBLE_EQ(mDownloader.mProgress, 0.0);
    EXPECT_EQ(mDownloader.mSize, 0);
    EXPECT_EQ(mDownloader.mTotalLenght, 0);
    EXPECT_FALSE(fs::exists(request.mDestination));
}

TEST(BackgroundDownloaderProgress, OverallProgressWeighsComponents)
{
    BackgroundDownloader downloader;
    for (const std::int64_t size : {10, 20, 30}) {
        DownloadRequest request;
        request.mExpectedSize = size;
        downloader.mRequests.push_back(request);
    }
    downloader.mTotalExpectedSize = 60;
    downloader.mCurrentIndex = 1;
    downloader.mProgress = 0.5;
    EXPECT_DOUBLE_EQ(downloader.GetOverallProgress(), (10 + 20 * 0.5) / 60);
    downloader.mCurrentIndex = -1;
    EXPECT_DOUBLE_EQ(downloader.GetOverallProgress(), 0.5);
}
