// updatectl.exe, the Windows build's console program, under Wine in the
// prefix of the test's CTest slot, against the suite's nginx: rows of the
// check's, the scan's, the status's, the update's and the uninstall's case
// tables (the registry through reg.exe; the test installer as the
// uninstaller), HTTPS
// trusting the test authority through SSL_CERT_FILE, and the version
// resource of a program of the build.
#include "tests/integration/updatectl/CheckCases.h"
#include "tests/integration/updatectl/ScanCases.h"
#include "tests/integration/updatectl/StatusCases.h"
#include "tests/integration/updatectl/UpdateCases.h"
#include "tests/integration/updatectl/UninstallCases.h"
#include "tests/integration/updater/WineUpdaterFixture.h"
#include "tests/support/TestPaths.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using namespace UpdaterTests;
using UpdatectlTests::CheckCase;
using UpdatectlTests::CtlOutcome;
using UpdatectlTests::ScanCase;
using UpdatectlTests::StatusCase;
using UpdatectlTests::UpdateCase;
using UpdatectlTests::UninstallCase;

namespace {

// Passed as the time limit of each reg.exe import: 60000 ms is one minute.
constexpr int kRegistryToolTimeoutMs = 60000;

} // namespace

// Common base of the suites below. It adapts the Wine fixture to the shared case tables by packing
// callbacks into site structs, so a table's runner need not know that the program runs under Wine.
class WineUpdatectlTest : public WineUpdaterFixture
{
protected:
    // Arguments reach the program unchanged, so callers must pass file paths through WindowsPath
    // first. The environment is taken by value because entries are added to this run's copy.
    CtlOutcome RunCtl(const UpdatectlTests::Arguments& inArguments,
                      UpdatectlTests::Environment inEnvironment = {}) const
    {
        // Order matters here: the script and its own --prefix option come first, then the program,
        // and whatever follows the program is meant for it.
        UpdatectlTests::Arguments command = {TestPaths::WineRunScript(), "--prefix", sPrefix.string(),
                                             (WindowsBuild() / "bin/updatectl.exe").string()};
        command.insert(command.end(), inArguments.begin(), inArguments.end());
        // Wine links the user's shell folders to the home folder's: one of its own, as for the updater.
        inEnvironment.emplace_back("HOME", sPrefix.string() + "-home");
        inEnvironment.emplace_back("UPDATER_LOG", "");
        return UpdatectlTests::RunCapturing(command, inEnvironment, mHome.Path());
    }

    // Static, so that its plain address can fill the put member of a site without capturing a
    // fixture.
    static void Put(const std::string& inPath, const std::string& inContent)
    {
        const fs::path path = sServed->Path() / inPath;
        // Request paths are nested, such as api/resources/soft/wine-https/windows/latest, so the
        // parent folders must exist before the file is written. Folders already there are no
        // error.
        fs::create_directories(path.parent_path());
        TestSupport::WriteFile(path, inContent);
    }

    // The run callback captures this, so the returned site must not outlive the test that made it.
    UpdatectlTests::CheckSite Site() const
    {
        return {&WineUpdatectlTest::Put, sNginx->HttpUrl(""),
                [this](const UpdatectlTests::Arguments& inArguments) { return RunCtl(inArguments); }};
    }

    // The case's files in the test's folder; its registry export imported by reg.exe.
    UpdatectlTests::ScanSite ScanSite() const
    {
        return {mHome.Path() / "scan", [](const fs::path& inPath) { return WindowsPath(inPath); },
                [](const fs::path& inExportFile) {
                    // ASSERT_EQ needs a function returning void, which this lambda is. On failure
                    // it leaves only the lambda: the test is marked failed, but the caller carries
                    // on unless it checks for that.
                    ASSERT_EQ(RunWineTool({"reg", "import", WindowsPath(inExportFile)}, kRegistryToolTimeoutMs), 0);
                },
                [this](const UpdatectlTests::Arguments& inArguments) { return RunCtl(inArguments); }};
    }
};

// A fixture has a single parameter type, so each case table gets its own class combining the Wine
// fixture with its row type.
class WineCheckTest : public WineUpdatectlTest, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(WineCheckTest, ExitCodeOutputAndErrorLine)
{
    UpdatectlTests::RunCheckCase(GetParam(), Site());
}

// The row's name becomes the last part of the test's name, so names must be unique within a table
// and hold only characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Cases, WineCheckTest, ::testing::ValuesIn(UpdatectlTests::WineCheckCases()),
                         [](const auto& inInfo) { return std::string(inInfo.param.name); });

class WineScanTest : public WineUpdatectlTest, public ::testing::WithParamInterface<ScanCase>
{
};

TEST_P(WineScanTest, ExitCodeOutputAndErrorLine)
{
    UpdatectlTests::RunScanCase(GetParam(), ScanSite());
}

INSTANTIATE_TEST_SUITE_P(Cases, WineScanTest, ::testing::ValuesIn(UpdatectlTests::WineScanCases()),
                         [](const auto& inInfo) { return std::string(inInfo.param.name); });

class WineStatusTest : public WineUpdatectlTest, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(WineStatusTest, RequestsExitCodeAndOutput)
{
    // The lambda needs no capture because sNginx is a static member, unlike the callbacks that run
    // the program through this.
    UpdatectlTests::RunStatusCase(GetParam(), {ScanSite(), &WineUpdatectlTest::Put, sNginx->HttpUrl(""),
                                               [](std::size_t inAtLeast) { return sNginx->Requests(inAtLeast); }});
}

INSTANTIATE_TEST_SUITE_P(Cases, WineStatusTest, ::testing::ValuesIn(UpdatectlTests::WineStatusCases()),
                         [](const auto& inInfo) { return std::string(inInfo.param.name); });

class WineUpdateTest : public WineUpdatectlTest, public ::testing::WithParamInterface<UpdateCase>
{
};

// The installers are the Windows build's scripted installer, stored in the prefix user's Downloads folder.
TEST_P(WineUpdateTest, InstallerRunsExitCodeAndOutput)
{
    // Takes over the path, registry and run callbacks of the scan's site and changes only the
    // folder, so this suite's files go below "update" instead of "scan".
    UpdatectlTests::ScanSite files = ScanSite();
    files.folder = mHome.Path() / "update";
    UpdatectlTests::RunUpdateCase(GetParam(), {files, &WineUpdatectlTest::Put, sNginx->HttpUrl(""), Downloads(),
                                               (WindowsBuild() / "bin/scripted_installer.exe").string()});
}

INSTANTIATE_TEST_SUITE_P(Cases, WineUpdateTest, ::testing::ValuesIn(UpdatectlTests::WineUpdateCases()),
                         [](const auto& inInfo) { return std::string(inInfo.param.name); });

class WineUninstallTest : public WineUpdatectlTest, public ::testing::WithParamInterface<UninstallCase>
{
};

TEST_P(WineUninstallTest, UninstallerRunExitCodeAndOutput)
{
    // The members are filled by position: the scan's site, placing the uninstaller, running with a
    // chosen exit code, and reading back the runs. Placing uses copy_file, which throws if the
    // target already exists.
    const UpdatectlTests::UninstallSite site = {
        ScanSite(),
        [](const fs::path& inPath) { fs::copy_file(WindowsBuild() / "bin/test_installer.exe", inPath); },
        [this](const UpdatectlTests::Arguments& inArguments, int inExitCode) {
            // The record's path is in Windows form because a Windows program has to open it. The
            // exit code travels as text, so 3 becomes "3"; RunCtl then adds its own variables
            // after these two.
            return RunCtl(inArguments, {{"INSTALLER_RECORD", WindowsPath(mInstallerRecord)},
                                        {"INSTALLER_EXIT_CODES", std::to_string(inExitCode)}});
        },
        [this] {
            // Reduces each recorded run to its arguments and keeps the order of the record. With
            // no runs the list is empty.
            std::vector<UpdatectlTests::Lines> runs;
            for (const auto& run : InstallerRuns()) {
                runs.push_back(ArgumentsOf(run));
            }
            return runs;
        }};
    UpdatectlTests::RunUninstallCase(GetParam(), site);
}

INSTANTIATE_TEST_SUITE_P(Cases, WineUninstallTest, ::testing::ValuesIn(UpdatectlTests::WineUninstallCases()),
                         [](const auto& inInfo) { return std::string(inInfo.param.name); });

// The version resource the build compiles into updater.exe, read by the system.
TEST_F(WineUpdatectlTest, ScanReadsTheVersionResourceOfABuiltProgram)
{
    const fs::path definition = mHome.Path() / "updater-scan.json";
    const std::string program = WindowsPath(WindowsBuild() / "bin/updater.exe");
    TestSupport::WriteFile(definition, "{\"scanner\": [{\"sku\": \"updater\", \"name\": \"Updater\", "
                                       "\"rules\": [{\"file\": \"" +
                                           boost::replace_all_copy(program, "\\", "\\\\") + "\"}]}]}");
    const CtlOutcome outcome = RunCtl({"scan", WindowsPath(definition)});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    // UPDATER_VERSION is a string literal joined to its neighbours when compiled. The comparison
    // covers the whole output, so any extra line fails the test.
    EXPECT_EQ(outcome.out, "updater (soft): " UPDATER_VERSION "\n");
}

TEST_F(WineUpdatectlTest, HttpsTrustsTheAuthoritiesOfSslCertFile)
{
    // The SKU in this path must match the one given to --product-sku below, and is used by this
    // test alone in this file.
    Site().put("api/resources/soft/wine-https/windows/latest", UpdatectlTests::OneEntryAnswer("wine-https", "2.0.0"));
    const CtlOutcome outcome =
        RunCtl({"check", "--product-sku", "wine-https", "--server", sNginx->HttpsUrl(""), "--json"},
               {{"SSL_CERT_FILE", WindowsPath(TestSupport::TestCertificates() / "ca.pem")}});
    // Exit code 1 is the expected result here, not an error: it comes with an available update, as
    // 2.0.0 is published and no installed version is passed.
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    // Searches for the exact text, including the single space after the colon, so a change in the
    // JSON's spacing would fail here too.
    EXPECT_NE(outcome.out.find("\"update_available\": true"), std::string::npos) << outcome.out;
}
