// Whole runs of updater.exe under Wine: what Windows gave the installer and
// the relaunched product, what nginx served, what is left in the prefix's
// Downloads folder, and the window's buttons after a failed install.
#include "tests/integration/updater/WineUpdaterFixture.h"

#include "updatemanager/src/download/FileChecksum.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace fs = boost::filesystem;
using TestSupport::FaultServer;
using namespace UpdaterTests;

namespace {

const std::string kButtonColour = "#47464D";

const fs::path kScreenshots = fs::path(UPDATER_TEST_IMAGES_DIR);

// The confirm file the updater writes for a verified download (exact form).
std::string ConfirmText(const fs::path& inFile, const std::string& inExtension)
{
    return "{\n    \"size\": \"" + std::to_string(fs::file_size(inFile)) + "\",\n    \"checksum\": \"" +
           Corvane::UpdateManager::ComputeFileChecksum(inFile) + "\",\n    \"extension\": \"" + inExtension +
           "\"\n}\n";
}

Lines SilentRun(const std::string& inInstaller)
{
    return {inInstaller, "/VERYSILENT", "/NORESTART"};
}

} // namespace

class WineEndToEndTest : public WineUpdaterFixture
{
protected:
    // The statuses nginx gave requests for that path, in order.
    std::vector<int> Served(const std::string& inUri) const
    {
        std::vector<int> statuses;
        for (const auto& request : sNginx->Requests()) {
            if (request.get<std::string>("uri") == inUri) {
                statuses.push_back(request.get<int>("status"));
            }
        }
        return statuses;
    }

    // The product was started once more, as Windows splits its command line.
    void ExpectRelaunched(bool inFailed)
    {
        ASSERT_TRUE(WaitForProduct()) << Log();
        const Records runs = ProductRuns();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].get<std::string>("commandLine"), ExpectedRelaunchLine(inFailed));
        EXPECT_EQ(ArgumentsOf(runs[0]), ExpectedRelaunch(inFailed));
        EXPECT_EQ(runs[0].get<std::string>("folder"), WindowsPath(fs::current_path()))
            << "the updater's working folder";
    }

    void ExpectNotRelaunched()
    {
        std::this_thread::sleep_for(std::chrono::seconds(2)); // a relaunch would have recorded by now
        EXPECT_TRUE(ProductRuns().empty());
    }
};

TEST_F(WineEndToEndTest, SuccessfulUpdateRunsTheInstallerFromDownloadsAndRelaunchesTheProduct)
{
    const fs::path installer = MakeInstaller("ok-setup.exe", 3 << 20);
    const std::string server = Publish("wine-ok", installer, "slow");
    auto updater = StartUpdater("wine-ok", server, {{"INSTALLER_SLEEP", "2"}});
    ASSERT_TRUE(sXvfb->FindWindow("Auto Update", kWindowTimeoutMs)) << Log();
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the download takes about three
    sXvfb->Screenshot(kScreenshots / "wine-updater-downloading.png");
    ASSERT_TRUE(WaitFor([&] { return !InstallerRuns().empty(); }, kRunTimeoutMs)) << Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sXvfb->Screenshot(kScreenshots / "wine-updater-installing.png");

    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    const Records runs = InstallerRuns();
    ASSERT_EQ(runs.size(), 1u);
    const std::string downloaded = WindowsDownloads("ok-setup.exe");
    EXPECT_EQ(runs[0].get<std::string>("commandLine"), "\"" + downloaded + "\" /VERYSILENT /NORESTART");
    EXPECT_EQ(ArgumentsOf(runs[0]), SilentRun(downloaded));
    EXPECT_EQ(runs[0].get<std::string>("program"), downloaded);
    EXPECT_EQ(runs[0].get<std::string>("folder"), WindowsPath(fs::current_path())) << "the updater's working folder";
    EXPECT_EQ(runs[0].get<std::string>("confirm"), ConfirmText(installer, ".exe"));
    const std::vector<int> answers = Served("/slow/api/resources/soft/wine-ok/windows/latest");
    EXPECT_FALSE(answers.empty());
    EXPECT_EQ(std::count(answers.begin(), answers.end(), 200), static_cast<long>(answers.size()));
    EXPECT_EQ(Served("/slow/files/wine-ok/2.0.0/ok-setup.exe"), std::vector<int>{200});
    EXPECT_TRUE(DownloadsEmpty()) << "the installer and its confirm file are removed: " << DownloadsListing();
    ExpectRelaunched(false);
}

// Runs that differ only in the server, the installer's exit codes and the outcome.
struct OutcomeCase {
    const char* name;
    enum class Server { Http, Https, HttpsWithoutTestCa, UnreachableDownload } server;
    const char* installerExitCodes;
    int exitCode;
    std::size_t installerRuns;
    std::optional<bool> relaunchedAfterFailure; // none: not relaunched
};

void PrintTo(const OutcomeCase& inCase, std::ostream* outStream)
{
    *outStream << inCase.name;
}

class WineOutcomeTest : public WineEndToEndTest, public ::testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(WineOutcomeTest, EndsAsSpecified)
{
    const OutcomeCase& row = GetParam();
    const std::string sku = std::string("wine-") + row.name;
    const fs::path installer = MakeInstaller(sku + "-setup.exe");
    Environment environment{{"INSTALLER_EXIT_CODES", row.installerExitCodes}};
    std::string baseUrl;
    if (row.server == OutcomeCase::Server::UnreachableDownload) {
        baseUrl = "http://127.0.0.1:" + std::to_string(TestSupport::FreePort("127.0.0.1"));
    } else if (row.server != OutcomeCase::Server::Http) {
        baseUrl = sNginx->HttpsUrl("");
    }
    std::string server = Publish(sku, installer, "", baseUrl);
    if (row.server == OutcomeCase::Server::Https) {
        server = baseUrl;
        // The standard OpenSSL setting for a maker's own authority.
        environment.emplace_back("SSL_CERT_FILE", WindowsPath(TestSupport::TestCertificates() / "ca.pem"));
    } else if (row.server == OutcomeCase::Server::HttpsWithoutTestCa) {
        server = baseUrl;
    }

    auto updater = StartUpdater(sku, server, environment);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), row.exitCode) << Log();
    const Records runs = InstallerRuns();
    ASSERT_EQ(runs.size(), row.installerRuns) << Log();
    const std::string downloaded = WindowsDownloads(sku + "-setup.exe");
    if (runs.size() == 2) {
        EXPECT_EQ(ArgumentsOf(runs[0]), SilentRun(downloaded));
        EXPECT_EQ(runs[1].get<std::string>("commandLine"), "\"" + downloaded + "\"") << "the retry is interactive";
        EXPECT_EQ(ArgumentsOf(runs[1]), Lines{downloaded});
    }
    if (row.relaunchedAfterFailure) {
        ExpectRelaunched(*row.relaunchedAfterFailure);
    } else {
        ExpectNotRelaunched();
    }
    if (row.relaunchedAfterFailure == false) {
        EXPECT_TRUE(DownloadsEmpty()) << DownloadsListing();
    } else {
        // A failed download stays for a later resume, never confirmed.
        EXPECT_FALSE(fs::exists(Downloads() / (sku + "-setup.exe.confirm"))) << DownloadsListing();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, WineOutcomeTest,
    ::testing::Values(
        OutcomeCase{"silent-fails", OutcomeCase::Server::Http, "1,0", 0, 2, false},
        OutcomeCase{"download-fails", OutcomeCase::Server::UnreachableDownload, "0", 0, 0, true},
        OutcomeCase{"https", OutcomeCase::Server::Https, "0", 0, 1, false},
        OutcomeCase{"https-untrusted", OutcomeCase::Server::HttpsWithoutTestCa, "0", 1, 0, std::nullopt}),
    [](const auto& inInfo) {
        std::string name = inInfo.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST_F(WineEndToEndTest, FailedInstallOffersQuitAndLaunchInstaller)
{
    const std::string server = Publish("wine-installfail", MakeInstaller("fail-setup.exe"));

    auto quitting = StartUpdater("wine-installfail", server, {{"INSTALLER_EXIT_CODES", "1"}});
    ASSERT_TRUE(WaitFor([&] { return InstallerRuns().size() == 2; }, kRunTimeoutMs)) << Log();
    // The window shows what became of the install: the buttons are drawn.
    EXPECT_TRUE(WaitFor([&] { return ButtonRowColour(kQuitX - 40) == kButtonColour; }, 5000, 250))
        << ButtonRowColour(kQuitX - 40);
    sXvfb->Screenshot(kScreenshots / "wine-updater-install-failed.png");
    ClickButton(kQuitX);
    EXPECT_EQ(quitting->Wait(kRunTimeoutMs), 0) << Log();
    ExpectNotRelaunched();

    fs::remove(mInstallerRecord);
    auto retrying = StartUpdater("wine-installfail", server, {{"INSTALLER_EXIT_CODES", "1,1,0"}});
    ASSERT_TRUE(WaitFor([&] { return InstallerRuns().size() == 2; }, kRunTimeoutMs)) << Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ClickButton(kLaunchInstallerX);
    EXPECT_EQ(retrying->Wait(kRunTimeoutMs), 0) << Log();
    const Records runs = InstallerRuns();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(ArgumentsOf(runs[2]), Lines{WindowsDownloads("fail-setup.exe")}) << "launched as the user would";
    ExpectRelaunched(false);
}

TEST_F(WineEndToEndTest, InterruptedDownloadIsResumedWithARange)
{
    const fs::path installer = MakeInstaller("resume-setup.exe", 120000);
    FaultServer faults;
    const std::string server = PublishCutThenResume("wine-resume", installer, faults);

    auto updater = StartUpdater("wine-resume", server);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    ExpectResumed(faults);
    ASSERT_EQ(InstallerRuns().size(), 1u);
    EXPECT_EQ(InstallerRuns()[0].get<std::string>("confirm"), ConfirmText(installer, ".exe"));
    ExpectRelaunched(false);
}

TEST_F(WineEndToEndTest, ZipPackageIsUnpackedBesideItself)
{
    const std::string server = Publish("wine-zip", MakeZipPackage());
    auto updater = StartUpdater("wine-zip", server);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(TestSupport::ReadFile(Downloads() / kPackedFile), kPackedText);
    EXPECT_FALSE(fs::exists(Downloads() / "content-pack.zip"));
    EXPECT_TRUE(InstallerRuns().empty());
    ExpectRelaunched(false);
}
