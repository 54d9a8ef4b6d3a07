// Whole runs of updater.exe under Wine, case by case of the outcome table:
// what Windows gave the installer and the relaunched product, what was asked
// of the servers, what is left in the prefix's Downloads folder, and the
// window's buttons after a failed install; and a close while the server
// holds the download; and an installer that swaps its own file.
#include "tests/integration/updater/WineUpdaterFixture.h"

#include "tests/support/FaultServer.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

using namespace UpdaterTests;

class WineOutcomeTest : public WineUpdaterFixture, public ::testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(WineOutcomeTest, WindowStateInstallerRunsRelaunchAndFilesLeft)
{
    RunOutcomeCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, WineOutcomeTest, ::testing::ValuesIn(OutcomeCases()), OutcomeCaseName);

// Closed while the server holds the download: updater.exe ends at once.
class WineCloseDuringStallTest : public WineUpdaterFixture, public ::testing::WithParamInterface<Stall>
{
};

TEST_P(WineCloseDuringStallTest, EndsAtOnceWithoutRelaunch)
{
    CloseWhileTheServerStalls(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, WineCloseDuringStallTest,
                         ::testing::Values(Stall::MidBody, Stall::RefusedBody, Stall::TlsHandshake),
                         [](const auto& inInfo) { return StallName(inInfo.param); });

// The user's Downloads folder moved (as Explorer moves it) to a name beyond
// ASCII: inside the ANSI code page but not ASCII, outside it (Polish on a
// Western system) and in another script. Each case moves it back at its end.
// (A system whose ANSI code page is UTF-8 is covered by the conversion's own
// tests under Wine: a Wine session in such a locale finds no moved folder.)
struct MovedDownloads {
    const char* name;
    const char* folder; // UTF-8
};

class WineMovedDownloadsTest : public WineUpdaterFixture,
                               public ::testing::WithParamInterface<std::tuple<MovedDownloads, OutcomeCase>>
{
};

TEST_P(WineMovedDownloadsTest, UpdatesAsWithAnyOtherFolder)
{
    const MovedDownloads& moved = std::get<0>(GetParam());
    MoveDownloads(moved.folder);
    RunOutcomeCase(std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, WineMovedDownloadsTest,
    ::testing::Combine(
        ::testing::Values(MovedDownloads{"Accented", "T\xC3\xA9l\xC3\xA9" "chargements"},
                          MovedDownloads{"Polish", "Pobrane \xC5\x81\xC3\xB3" "d\xC5\xBA"},
                          MovedDownloads{"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"}),
        ::testing::ValuesIn(NamedFolderCases())),
    [](const ::testing::TestParamInfo<std::tuple<MovedDownloads, OutcomeCase>>& inInfo) {
        return std::string(std::get<0>(inInfo.param).name) + "_" + std::get<1>(inInfo.param).name;
    });

// The setting names a folder that is not there: the system gives no Downloads
// folder, and the download is refused as for an unusable file name instead
// of landing in the working folder.
class WineDownloadsTest : public WineUpdaterFixture
{
};

TEST_F(WineDownloadsTest, MissingFolderRefusesTheDownload)
{
    MoveDownloads("Gone");
    boost::filesystem::remove(Downloads());
    const boost::filesystem::path installer = MakeInstaller("e2e-gone-setup.exe");
    const std::string server = Publish("e2e-gone", installer);
    auto updater = StartUpdater("e2e-gone", server);
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    ExpectRelaunched(true);
    EXPECT_TRUE(InstallerRuns().empty());
    EXPECT_FALSE(boost::filesystem::exists(boost::filesystem::current_path() / installer.filename()))
        << "a bare name in the working folder";
}

// Products read the updater's exit code: one that ends at start, on an answer
// that is not JSON, gives 1 every time, never an ending the system forced.
class WineStartEndTest : public WineUpdaterFixture
{
};

TEST_F(WineStartEndTest, AnAnswerThatIsNotJsonEndsWithExitCode1EveryTime)
{
    TestSupport::FaultServer faults;
    faults.Program("/api/resources/soft/not-json/windows/latest",
                   TestSupport::FaultServer::Make("200 OK", "not JSON", "Content-Type: application/json\r\n"));
    for (int run = 1; run <= 10; ++run) {
        auto updater = StartUpdater("not-json", faults.Url(""));
        ASSERT_EQ(updater->Wait(kRunTimeoutMs), 1) << "run " << run << ": " << Log();
    }
    EXPECT_EQ(faults.Requests().size(), 10u);
    ExpectNotRelaunched();
}

// The installer's silent run moves its own file aside, puts another program
// in its place and fails: the interactive retry starts the installer that was
// checked, never the other program.
TEST_F(WineDownloadsTest, AProgramSwappedInByTheSilentRunIsNeverStarted)
{
    const boost::filesystem::path installer = MakeInstaller("e2e-swap-setup.exe");
    const std::string server = Publish("e2e-swap", installer);
    const boost::filesystem::path other = mHome.Path() / "other.exe";
    boost::filesystem::copy_file(WindowsBuild() / "bin/test_product.exe", other);
    auto updater = StartUpdater("e2e-swap", server,
                                {{"INSTALLER_EXIT_CODES", "1,0"}, {"INSTALLER_SWAP", WindowsPath(other)}});
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    EXPECT_EQ(InstallerRuns().size(), 2u) << Log();
    ExpectRelaunched(false); // the product's only run: the relaunch
}
