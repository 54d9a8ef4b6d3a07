#include "updatemanager/src/install/ConfirmFile.h"
#include "updatemanager/src/install/Installer.h"

#include "tests/support/TempDir.h"
#include "tests/unit/updatemanager/install/InstallTestSupport.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdint>

namespace fs = boost::filesystem;
using namespace Corvane::UpdateManager;
using TestSupport::WriteFile;

namespace {

constexpr std::int64_t kNoFile = -1;
const char* const kNoConfirm = "-";

struct StatusCase {
    const char* name;
    ProductStatus before;
    std::string installed;
    std::string latest;
    std::int64_t fileSize;
    std::string confirm;
    ProductStatus after;
    std::uint64_t downloadedSize;
    bool confirmKept;
};

void PrintTo(const StatusCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

// Makes a file of that size without writing its bytes.
void MakeFile(const fs::path& inPath, std::int64_t inSize)
{
    WriteFile(inPath, "");
    fs::resize_file(inPath, static_cast<std::uintmax_t>(inSize));
}

class InstallerStatusTest : public ::testing::TestWithParam<StatusCase>
{
protected:
    TestSupport::TempDir mDir;
    const fs::path mFile = mDir.Path() / "setup.exe";
    InstallTest::LogCapture mLog;
};

} // namespace

TEST_P(InstallerStatusTest, MainInstallerFile)
{
    const StatusCase& check = GetParam();
    if (check.fileSize != kNoFile) {
        MakeFile(mFile, check.fileSize);
    }
    if (check.confirm != kNoConfirm) {
        WriteFile(ConfirmPath(mFile), check.confirm);
    }
    Installer installer;
    installer.mInstallerPath = mFile;
    installer.mDownloadedSize = 77;
    installer.SetStatus(check.before);
    installer.ComputeStatus(check.installed, check.latest);
    EXPECT_EQ(installer.Status(), check.after) << ProductStatusName(installer.Status());
    EXPECT_EQ(installer.mDownloadedSize, check.downloadedSize);
    EXPECT_EQ(fs::exists(ConfirmPath(mFile)), check.confirmKept);
}

constexpr std::int64_t kMiB = 1048576;
constexpr std::int64_t k3GiB = 3LL * 1024 * kMiB;

INSTANTIATE_TEST_SUITE_P(Cases, InstallerStatusTest, ::testing::Values(
    StatusCase{"same version, disk not looked at", ProductStatus::Unknown, "1.2.0", "1.2.0",
               kMiB, R"({"size": "1000"})", ProductStatus::UpToDate, 0, true},
    StatusCase{"installed newer", ProductStatus::Unknown, "2.0", "1.9", kNoFile, kNoConfirm,
               ProductStatus::UpToDate, 0, false},
    StatusCase{"empty latest", ProductStatus::Unknown, "1.0", "", kNoFile, kNoConfirm,
               ProductStatus::Unknown, 0, false},
    StatusCase{"letters as latest", ProductStatus::UpdateNeeded, "1.0", "abc", kNoFile, kNoConfirm,
               ProductStatus::Unknown, 0, false},
    StatusCase{"complete and confirmed", ProductStatus::Unknown, "1.0", "2.0", kMiB,
               R"({"size": "1048576"})", ProductStatus::InstallerAvailable, 0, true},
    StatusCase{"confirm size differs", ProductStatus::Unknown, "1.0", "2.0", kMiB,
               R"({"size": "1000"})", ProductStatus::DownloadPaused, kMiB, false},
    StatusCase{"no confirm file", ProductStatus::Unknown, "1.0", "2.0", 5000, kNoConfirm,
               ProductStatus::DownloadPaused, 5000, false},
    StatusCase{"interrupted stays interrupted", ProductStatus::DownloadInterrupted, "1.0", "2.0", 5000,
               kNoConfirm, ProductStatus::DownloadInterrupted, 5000, false},
    StatusCase{"empty file never complete", ProductStatus::Unknown, "1.0", "2.0", 0, R"({"size": "0"})",
               ProductStatus::DownloadPaused, 0, false},
    StatusCase{"3 GiB confirmed", ProductStatus::Unknown, "1.0", "2.0", k3GiB, R"({"size": "3221225472"})",
               ProductStatus::InstallerAvailable, 0, true},
    StatusCase{"nothing downloaded", ProductStatus::Unknown, "1.0", "2.0", kNoFile, kNoConfirm,
               ProductStatus::UpdateNeeded, 0, false},
    StatusCase{"install complete whatever the versions", ProductStatus::InstallComplete, "1.0", "2.0",
               kMiB, kNoConfirm, ProductStatus::UpToDate, 0, false},
    StatusCase{"install error kept untouched", ProductStatus::InstallError, "1.0", "2.0", kMiB, kNoConfirm,
               ProductStatus::InstallError, 77, false},
    StatusCase{"download in progress kept", ProductStatus::DownloadInProgress, "1.0", "2.0", kMiB,
               kNoConfirm, ProductStatus::DownloadInProgress, 0, false}));

TEST(InstallerStatus, InitSetsTheRecordAndLogsBothLines)
{
    TestSupport::TempDir dir;
    InstallTest::LogCapture log;
    MakeFile(dir.Path() / "setup.exe", 10);
    Installer installer;
    installer.Init({"sku1", "soft"}, "https://host/setup.exe", "abc", dir.Path() / "setup.exe", "/u/uninstall",
                   "1.0", "2.0");
    EXPECT_TRUE(installer.mInitialized);
    EXPECT_EQ(installer.mKey, (ProductKey{"sku1", "soft"}));
    EXPECT_EQ(installer.mInstallerUrl, "https://host/setup.exe");
    EXPECT_EQ(installer.mInstallerChecksum, "abc");
    EXPECT_EQ(installer.mUninstallerPath, "/u/uninstall");
    EXPECT_EQ(installer.Status(), ProductStatus::DownloadPaused);
    EXPECT_EQ(installer.mDownloadedSize, 10u);
    EXPECT_TRUE(log.Has("Installer computing status unknown localVersion:1.0 latestVersion:2.0")) << log.All();
    EXPECT_TRUE(log.Has("Download computing status download paused download_has_paused:1 download_has_complete:0"))
        << log.All();
}

TEST(InstallerStatus, FileSystemErrorCountsAsNothingFound)
{
    TestSupport::TempDir dir;
    InstallTest::LogCapture log;
    Installer installer;
    installer.mInstallerPath = InstallTest::UncheckablePath(dir.Path());
    installer.SetStatus(ProductStatus::Unknown);
    installer.ComputeStatus("1.0", "2.0");
    EXPECT_EQ(installer.Status(), ProductStatus::UpdateNeeded);
    EXPECT_EQ(log.Count("Download computing status update needed download_has_paused:0 download_has_complete:0"), 1);
    EXPECT_NE(log.All().find("| warning | Failed to check file existence. ("), std::string::npos) << log.All();
}

namespace {

// A product delivered in parts: the zip URL makes it a patch install.
class ComponentStatusTest : public ::testing::Test
{
protected:
    ComponentStatusTest()
    {
        mInstaller.mKey = {"sku1", "soft"};
        mInstaller.mInstallerUrl = "https://host/package.zip";
        mInstaller.SetStatus(ProductStatus::Unknown);
    }

    fs::path AddComponent(const std::string& inName, std::int64_t inSize, bool inConfirmed)
    {
        const fs::path path = mDir.Path() / inName;
        MakeFile(path, inSize);
        if (inConfirmed) {
            WriteFile(ConfirmPath(path), "{\"size\": \"" + std::to_string(inSize) + "\"}");
        }
        mInstaller.AddComponent("https://host/" + inName, "", path, "old", "new", false, inName, inName, "1");
        return path;
    }

    TestSupport::TempDir mDir;
    Installer mInstaller;
    InstallTest::LogCapture mLog;
};

} // namespace

TEST_F(ComponentStatusTest, ConfirmedComponentsMakeTheInstallerAvailable)
{
    AddComponent("a", 100, true);
    AddComponent("b", 200, true);
    mInstaller.ComputeStatus("1.0", "2.0");
    EXPECT_EQ(mInstaller.Status(), ProductStatus::InstallerAvailable);
    EXPECT_EQ(mInstaller.mDownloadedSize, 0u);
    EXPECT_EQ(mInstaller.mInstallComponents[0].status, ProductStatus::InstallerAvailable);
    EXPECT_EQ(mInstaller.mInstallComponents[1].status, ProductStatus::InstallerAvailable);
}

TEST_F(ComponentStatusTest, MissingConfirmFileGivesAPausedDownloadOfTheSummedSizes)
{
    AddComponent("a", 100, true);
    AddComponent("b", 200, false);
    mInstaller.ComputeStatus("1.0", "2.0");
    EXPECT_EQ(mInstaller.Status(), ProductStatus::DownloadPaused);
    EXPECT_EQ(mInstaller.mDownloadedSize, 300u);
}

TEST_F(ComponentStatusTest, UnknownComponentGivesUpdateNeededInsteadOfPaused)
{
    AddComponent("a", 100, true);
    AddComponent("b", 200, false);
    mInstaller.AddComponent("https://host/c", "", "", "old", "new", false, "c", "c", "1"); // no download place
    mInstaller.ComputeStatus("1.0", "2.0");
    EXPECT_EQ(mInstaller.Status(), ProductStatus::UpdateNeeded);
    EXPECT_EQ(mInstaller.mDownloadedSize, 300u);
    EXPECT_TRUE(mLog.Has("Download computing status update needed download_has_paused:0 download_has_complete:0"));
}

TEST_F(ComponentStatusTest, NoComponentFileOnDiskNeedsAnUpdate)
{
    mInstaller.AddComponent("https://host/a", "", mDir.Path() / "a", "old", "new", false, "a", "a", "1");
    mInstaller.ComputeStatus("1.0", "2.0");
    EXPECT_EQ(mInstaller.Status(), ProductStatus::UpdateNeeded);
    EXPECT_EQ(mInstaller.mDownloadedSize, 0u);
}
