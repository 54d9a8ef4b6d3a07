// Whole runs of the real updater: the outcome table, an answer too deep to
// parse, one that is not JSON logged at debug level, and a full Downloads disk.
#include "tests/integration/updater/UpdaterFixture.h"

#include "tests/support/Capability.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <algorithm>

namespace fs = boost::filesystem;
using namespace UpdaterTests;

class UpdaterEndToEndTest : public UpdaterFixture
{
protected:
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

class UpdaterOutcomeTest : public UpdaterFixture, public ::testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(UpdaterOutcomeTest, WindowStateInstallerRunsRelaunchAndFilesLeft)
{
    RunOutcomeCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, UpdaterOutcomeTest, ::testing::ValuesIn(OutcomeCases()), OutcomeCaseName);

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

// At debug level an answer that is not JSON is logged as received, every
// URL in it without its user information.
TEST_F(UpdaterEndToEndTest, AnswerThatIsNotJsonIsLoggedWithoutCredentials)
{
    const fs::path answer = sServed->Path() / "api/resources/soft/e2e-notjson/windows/latest";
    fs::create_directories(answer.parent_path());
    TestSupport::WriteFile(answer, R"({"resources": [{"permalink": "http:\/\/dl:s3@cr3t@h\/f.exe", )"
                                   R"("notes": "http://dl:pa/ss@h/x" ])");
    mLogLevel = "debug";
    auto updater = StartUpdater("e2e-notjson", sNginx->HttpUrl(""));
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 1);
    const std::string log = Log();
    EXPECT_NE(log.find("Received:\n{\"resources\": [{\"permalink\": \"http://***@h/f.exe\""), std::string::npos)
        << log;
    EXPECT_EQ(log.find("cr3t"), std::string::npos) << log;
    EXPECT_EQ(log.find("pa/ss"), std::string::npos) << log;
}

// The installer fills the Downloads file system to the last byte: the confirm
// file cannot be written. The download has failed; no confirm file claims it,
// and the product is relaunched as after any failed update.
TEST_F(UpdaterEndToEndTest, FullDownloadsDiskFailsTheUpdateAndRelaunches)
{
    const fs::path listing = mHome.Path() / "downloads-listing.txt";
    const std::vector<std::string> launcher = SmallDownloadsLauncher(listing);
    REQUIRE_CAPABILITY(!launcher.empty(),
                       "no mount namespace with a tmpfs can be made here (needs root, or user namespaces)");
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


// HOME, and so Downloads, the product and the installer's path, named beyond
// ASCII: every file and process call keeps the name.
class UpdaterNamedHomeTest : public UpdaterFixture, public ::testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(UpdaterNamedHomeTest, UpdatesAsAnyOtherHome)
{
    UseHomeNamed("Us\xC3\xA9r \xE6\x97\xA5\xE6\x9C\xAC");
    RunOutcomeCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(NamedHome, UpdaterNamedHomeTest, ::testing::ValuesIn(NamedFolderCases()), OutcomeCaseName);

// A HOME that is not UTF-8 gives no Downloads folder: the download is refused
// as for an unusable file name, and nothing lands in the working folder.
TEST_F(UpdaterEndToEndTest, NoDownloadsFolderRefusesTheDownload)
{
    UseHomeNamed("bad\xFFname");
    const fs::path installer = MakeInstaller("nowhere-setup.exe");
    const std::string server = Publish("e2e-nowhere", installer);
    auto updater = StartUpdater("e2e-nowhere", server);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(Relaunched(), ExpectedRelaunch(true));
    EXPECT_TRUE(InstallerRuns().empty());
    EXPECT_TRUE(DownloadsEmpty());
    EXPECT_FALSE(fs::exists(fs::current_path() / installer.filename())) << "a bare name in the working folder";
    for (const auto& request : sNginx->Requests()) {
        EXPECT_EQ(request.get<std::string>("uri").find("/files/e2e-nowhere/"), std::string::npos)
            << "the installer was asked for";
    }
}
