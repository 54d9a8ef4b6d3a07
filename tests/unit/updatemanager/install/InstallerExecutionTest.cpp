#include "updatemanager/src/install/Installer.h"

#include "tests/support/HostPaths.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/unit/updatemanager/install/InstallTestSupport.h"
#include "Corvane/UpdateManager/FileChecksum.h"
#include "updatemanager/src/install/ConfirmFile.h"
#include "updatemanager/src/install/InstallerProcess.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using namespace Corvane::UpdateManager;
using InstallTest::WriteFakeInstaller;
using InstallTest::WriteZip;
using TestSupport::ReadFile;
using TestSupport::ReadLines;

namespace {

using Lines = std::vector<std::string>;

const char* const kSilentRun = "run [/VERYSILENT] [/NORESTART]";

class InstallerExecutionTest : public ::testing::Test
{
protected:
    InstallerExecutionTest()
    {
        mInstaller.mKey = {"sku1", "soft"};
        mInstaller.mInstallerPath = mSetup;
        mInstaller.SetStatus(ProductStatus::InstallInProgress);
    }

    Lines Runs() const { return fs::exists(mRecord) ? ReadLines(mRecord) : Lines(); }

    TestSupport::TempDir mDir;
    const fs::path mSetup = mDir.Path() / "setup.exe";
    const fs::path mRecord = mDir.Path() / "runs.txt";
    Installer mInstaller;
    InstallTest::LogCapture mLog;
};

} // namespace

TEST_F(InstallerExecutionTest, FailedSilentInstallIsRetriedInteractivelyWithoutTheExtraArgument)
{
    WriteFakeInstaller(mSetup, mRecord, 1, 0);
    mInstaller.mSilent = true;
    mInstaller.mArguments = "--extra";
    mInstaller.mInstallProgress = 0.5;
    mInstaller.RunInstall();
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallComplete);
    EXPECT_EQ(Runs(), (Lines{std::string(kSilentRun) + " [--extra]", "run"}));
    EXPECT_EQ(mInstaller.mArguments, "");
    EXPECT_EQ(mInstaller.mInstallProgress, -1.0);
    EXPECT_FALSE(mInstaller.mBusy);
    const std::string path = mSetup.string();
    EXPECT_TRUE(mLog.Has("Run " + path + " --extra"));
    EXPECT_TRUE(mLog.Has("Open silent installer " + path));
    EXPECT_TRUE(mLog.Has("Open installer " + path));
    EXPECT_TRUE(mLog.Has("Install firstly failed with silent install then succeed for installer " + path));
}

struct RunCase {
    const char* name;
    bool silent;
    int silentExit;
    int otherExit;
    ProductStatus status;
    Lines runs;
    const char* logPrefix;
};

void PrintTo(const RunCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

class InstallerRunTest : public InstallerExecutionTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(InstallerRunTest, StatusRunsAndLogFollowTheExitCodes)
{
    const RunCase& check = GetParam();
    WriteFakeInstaller(mSetup, mRecord, check.silentExit, check.otherExit);
    mInstaller.mSilent = check.silent;
    mInstaller.RunInstall();
    EXPECT_EQ(mInstaller.Status(), check.status);
    EXPECT_EQ(Runs(), check.runs);
    EXPECT_TRUE(mLog.Has(check.logPrefix + mSetup.string())) << mLog.All();
    const bool failed = check.status == ProductStatus::InstallError;
    EXPECT_EQ(mInstaller.mErrorText, failed ? "\nInstall failed " + mSetup.string() + "\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallerRunTest, ::testing::Values(
    RunCase{"silent ok", true, 0, 1, ProductStatus::InstallComplete, {kSilentRun}, "Install ok for installer "},
    RunCase{"interactive ok", false, 1, 0, ProductStatus::InstallComplete, {"run"}, "Install ok for installer "},
    RunCase{"interactive failure not retried", false, 0, 2, ProductStatus::InstallError, {"run"},
            "Install failed for installer "},
    RunCase{"both runs fail", true, 1, 1, ProductStatus::InstallError, {kSilentRun, "run"},
            "Install failed for installer "}));

TEST_F(InstallerExecutionTest, ProgramPathIsQuotedOnceAndArrivesAsOneArgument)
{
    const fs::path program = mDir.Path() / "my setup";
    fs::copy_file(TestPaths::ArgvRecorder(), program);
    TestSupport::ScopedEnvironment recordFile("ARGV_RECORD_FILE", mRecord.string().c_str());
    HeldInstallerFile held(program, "", "");
    ASSERT_EQ(held.Hold(), 0);
    mInstaller.mArguments = "--extra";
    EXPECT_EQ(RunInstaller(mInstaller, held, true), ProgramRun::Succeeded);
    EXPECT_EQ(ReadLines(mRecord), (Lines{program.string(), "/VERYSILENT", "/NORESTART", "--extra"}));
    EXPECT_EQ(mInstaller.mArguments, "");
    // An uninstaller's path, as the system records it, may come in quotes.
    for (const std::string& given : {program.string(), "\"" + program.string() + "\""}) {
        std::string failure;
        EXPECT_TRUE(RunUninstaller(given, true, mInstaller.mStartUninstaller, failure)) << given;
        EXPECT_EQ(ReadLines(mRecord), (Lines{program.string(), "/VERYSILENT", "/NORESTART"})) << given;
    }
}

TEST_F(InstallerExecutionTest, MissingInstallerIsAnInstallError)
{
    mInstaller.mInstallerPath = mDir.Path() / "my \"new\" & setup.exe";
    mInstaller.RunInstall();
    const std::string path = mInstaller.mInstallerPath.string();
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallError);
    EXPECT_EQ(mInstaller.mErrorText, "Installer file does not exist on disk:\n" + path + "\n");
    const std::string escaped = (mDir.Path() / "my &\"new&\" && setup.exe").string();
    EXPECT_TRUE(mLog.Has("\"" + escaped + "\" does not exist")) << mLog.All();
}

TEST_F(InstallerExecutionTest, FileSystemErrorIsAnInstallError)
{
    mInstaller.mInstallerPath = InstallTest::UncheckablePath(mDir.Path());
    mInstaller.RunInstall();
    const std::string path = mInstaller.mInstallerPath.string();
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallError);
    EXPECT_EQ(mInstaller.mErrorText.rfind("Failed to run installer " + path + " ", 0), 0u) << mInstaller.mErrorText;
    EXPECT_NE(mLog.All().find("| error   | Failed to run installer: "), std::string::npos) << mLog.All();
    EXPECT_FALSE(mInstaller.mBusy);
}

TEST_F(InstallerExecutionTest, ChecksumMismatchRunsNothingAndLeavesTheStatus)
{
    WriteFakeInstaller(mSetup, mRecord, 0, 0);
    mInstaller.mInstallerChecksum = "00000000000000000000000000000000";
    mInstaller.RunInstall();
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallInProgress);
    EXPECT_EQ(mInstaller.mErrorText, "Checksum failed " + mSetup.string() + "\n");
    EXPECT_TRUE(mLog.Has("Invalid checksum of installer " + mSetup.string()));
    EXPECT_EQ(Runs(), Lines());

    mInstaller.mInstallerChecksum = ComputeFileChecksum(mSetup);
    mInstaller.RunInstall();
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallComplete) << "a matching checksum runs the installer";
}

// A file swapped after its download: the MD5 may be forged, the SHA-256
// decides. The file is not the one verified: it goes, as a failed download.
TEST_F(InstallerExecutionTest, Sha256MismatchRunsNothingEvenWithAMatchingMd5)
{
    WriteFakeInstaller(mSetup, mRecord, 0, 0);
    TestSupport::WriteFile(ConfirmPath(mSetup), "{}");
    mInstaller.mInstallerChecksum = ComputeFileChecksum(mSetup);
    mInstaller.mInstallerSha256 = std::string(64, '0');
    mInstaller.RunInstall();
    EXPECT_EQ(mInstaller.mErrorText, "Checksum failed " + mSetup.string() + "\n");
    EXPECT_EQ(Runs(), Lines());
    EXPECT_EQ(mInstaller.Status(), ProductStatus::DownloadError);
    EXPECT_FALSE(fs::exists(mSetup));
    EXPECT_FALSE(fs::exists(ConfirmPath(mSetup)));

    WriteFakeInstaller(mSetup, mRecord, 0, 0);
    mInstaller.mErrorText.clear();
    mInstaller.mInstallerSha256 = ComputeFileSha256(mSetup);
    mInstaller.RunInstall();
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallComplete) << "matching digests run the installer";
}

TEST_F(InstallerExecutionTest, ZipPackageIsUnpackedIntoTheUnpackFolderOrBesideItself)
{
    const fs::path package = mDir.Path() / "package.zip";
    WriteZip(package, {{"app/bin/run", "#!/bin/sh\n", 0100755}, {"app/readme.txt", "hello", 0}});
    mInstaller.mInstallerPath = package;
    mInstaller.mUnpackFolder = (mDir.Path() / "unpack").string();
    mInstaller.RunInstall();
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallComplete);
    EXPECT_EQ(ReadFile(mDir.Path() / "unpack" / "app" / "readme.txt"), "hello");

    mInstaller.mUnpackFolder.clear();
    mInstaller.SetStatus(ProductStatus::InstallInProgress);
    mInstaller.RunInstall();
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallComplete);
    EXPECT_EQ(ReadFile(mDir.Path() / "app" / "readme.txt"), "hello");
}

TEST_F(InstallerExecutionTest, ConfirmFileExtensionDecidesBetweenUnpackingAndRunning)
{
    const fs::path download = mDir.Path() / "download";
    WriteZip(download, {{"inside.txt", "in", 0}});
    TestSupport::WriteFile(ConfirmPath(download), R"({"size": "1", "extension": ".zip"})");
    mInstaller.mInstallerPath = download;
    mInstaller.RunInstall();
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallComplete);
    EXPECT_EQ(ReadFile(mDir.Path() / "inside.txt"), "in");

    const fs::path upperCase = mDir.Path() / "SETUP.ZIP";
    WriteFakeInstaller(upperCase, mRecord, 0, 0);
    mInstaller.mInstallerPath = upperCase;
    mInstaller.mSilent = true;
    mInstaller.RunInstall();
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallComplete);
    EXPECT_EQ(Runs(), Lines{kSilentRun}) << "run as an installer";
}

TEST_F(InstallerExecutionTest, UnsafeZipIsAFailedUnzipThatWritesNothingOutside)
{
    const fs::path package = mDir.Path() / "pkg" / "package.zip";
    fs::create_directories(package.parent_path());
    WriteZip(package, {{"ok.txt", "ok", 0}, {"../escaped.txt", "evil", 0}});
    mInstaller.mInstallerPath = package;
    mInstaller.RunInstall();
    EXPECT_EQ(mInstaller.Status(), ProductStatus::Error);
    EXPECT_EQ(mInstaller.mErrorText, "Unzip failed " + package.string() + "\n");
    EXPECT_TRUE(mLog.Has("Unzip failed of installer " + package.string()));
    EXPECT_FALSE(fs::exists(mDir.Path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(package.parent_path() / "ok.txt"));
}

namespace {

// Three component installers that share one record file.
class ComponentInstallTest : public InstallerExecutionTest
{
protected:
    ComponentInstallTest()
    {
        for (const char* kind : {"a", "b", "c"}) {
            const fs::path path = mDir.Path() / (std::string(kind) + ".exe");
            WriteFakeInstaller(path, mRecord, 0, 0);
            mInstaller.AddComponent("https://host/" + path.filename().string(), "", path, "old", "new", false,
                                    kind, kind, "1");
            mInstaller.mInstallComponents.back().status = ProductStatus::InstallerAvailable;
        }
        mInstaller.mArguments = "--extra";
    }

    ProductStatus ComponentStatus(std::size_t inIndex) const { return mInstaller.mInstallComponents[inIndex].status; }
    fs::path ComponentPath(std::size_t inIndex) const { return mInstaller.mInstallComponents[inIndex].path; }
};

} // namespace

TEST_F(ComponentInstallTest, AllComponentsRunSilentlyAndOnlyTheFirstGetsTheExtraArgument)
{
    mInstaller.RunPatchInstall("");
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallComplete);
    EXPECT_EQ(Runs(), (Lines{std::string(kSilentRun) + " [--extra]", kSilentRun, kSilentRun}));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ComponentStatus(i), ProductStatus::InstallComplete);
    }
}

TEST_F(ComponentInstallTest, FailingComponentStopsTheInstall)
{
    WriteFakeInstaller(ComponentPath(1), mRecord, 1, 1);
    mInstaller.mSilent = true;
    mInstaller.RunPatchInstall("");
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallError);
    EXPECT_EQ(Runs(), (Lines{std::string(kSilentRun) + " [--extra]", kSilentRun, "run"}));
    EXPECT_EQ(ComponentStatus(0), ProductStatus::InstallComplete);
    EXPECT_EQ(ComponentStatus(2), ProductStatus::InstallerAvailable);
    const std::string path = ComponentPath(1).string();
    EXPECT_EQ(mInstaller.mErrorText, "\nInstall failed " + path + "\n");
    EXPECT_TRUE(mLog.Has("Error during install of " + path));
    EXPECT_TRUE(mLog.Has("Failed to run installer: \"" + path + "\""));
}

TEST_F(ComponentInstallTest, ComponentsNotAvailableAreSkippedAndMissingFilesFail)
{
    mInstaller.mInstallComponents[0].status = ProductStatus::UpToDate;
    fs::remove(ComponentPath(2));
    mInstaller.RunPatchInstall("");
    EXPECT_EQ(Runs(), (Lines{std::string(kSilentRun) + " [--extra]"})) << "only b ran";
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallError);
    EXPECT_EQ(mInstaller.mErrorText, "File not existing " + ComponentPath(2).string() + "\n");
}

TEST_F(ComponentInstallTest, ComponentKindSelectsOneComponentWhateverItsStatus)
{
    mInstaller.mInstallComponents[2].status = ProductStatus::UpdateNeeded;
    mInstaller.RunPatchInstall("c");
    EXPECT_EQ(Runs(), (Lines{std::string(kSilentRun) + " [--extra]"}));
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallComplete);
    EXPECT_EQ(ComponentStatus(2), ProductStatus::InstallComplete);

    mInstaller.SetStatus(ProductStatus::InstallInProgress);
    mInstaller.RunPatchInstall("unknown kind");
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallInProgress);
    EXPECT_EQ(Runs().size(), 1u);
}

TEST_F(ComponentInstallTest, ComponentChecksumAndUnzipFailuresDependOnTheKind)
{
    mInstaller.mInstallComponents[0].checksum = "00000000000000000000000000000000";
    mInstaller.RunPatchInstall("a");
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallInProgress) << "unchanged with a kind";
    EXPECT_EQ(mInstaller.mErrorText, "Checksum failed " + ComponentPath(0).string() + "\n");
    mInstaller.RunPatchInstall("");
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallError) << "an error without one";

    const fs::path badZip = mDir.Path() / "b.zip";
    WriteZip(badZip, {{"/abs.txt", "x", 0}});
    mInstaller.mInstallComponents[1].path = badZip;
    mInstaller.SetStatus(ProductStatus::InstallInProgress);
    mInstaller.RunPatchInstall("b");
    EXPECT_EQ(mInstaller.Status(), ProductStatus::Error);
    EXPECT_EQ(ComponentStatus(1), ProductStatus::Error);
    EXPECT_TRUE(mLog.Has("Unzip failed for installer " + badZip.string()));
    EXPECT_EQ(Runs(), Lines());
}

// A failed uninstaller is an error whose text names its exit code.
TEST_F(InstallerExecutionTest, UninstallerExitCodeDecidesTheStatus)
{
    mInstaller.mUninstallerPath = mDir.Path() / "uninstall";
    mInstaller.mSilent = true;
    WriteFakeInstaller(mInstaller.mUninstallerPath, mRecord, 4, 0);
    mInstaller.SetStatus(ProductStatus::UninstallInProgress);
    mInstaller.RunUninstall();
    EXPECT_EQ(mInstaller.Status(), ProductStatus::Error);
    EXPECT_EQ(mInstaller.mErrorText,
              "Uninstaller " + mInstaller.mUninstallerPath.string() + " failed with exit code 4\n");
    EXPECT_TRUE(mLog.Has("Open silent uninstaller " + mInstaller.mUninstallerPath.string()));

    mInstaller.mSilent = false;
    mInstaller.RunUninstall();
    EXPECT_EQ(mInstaller.Status(), ProductStatus::UninstallComplete);
    EXPECT_EQ(Runs(), (Lines{kSilentRun, "run"}));

    // One that cannot be started gives the system's error.
    mInstaller.mUninstallerPath = mDir.Path() / ("no program" + TestSupport::kProgramSuffix);
    TestSupport::WriteFile(mInstaller.mUninstallerPath, "not a program\n");
    mInstaller.RunUninstall();
    EXPECT_EQ(mInstaller.Status(), ProductStatus::Error);
    const std::string prefix = "Uninstaller " + mInstaller.mUninstallerPath.string() + " could not be started: error ";
    EXPECT_EQ(mInstaller.mErrorText.rfind(prefix, 0), 0u) << mInstaller.mErrorText;
}
