#include "updatemanager/src/install/Installer.h"

#include "tests/unit/updatemanager/install/InstallTestSupport.h"

#include <gtest/gtest.h>

using namespace Corvane::UpdateManager;

namespace {

Installer SoftInstaller(bool inSilent, const std::string& inUrl = "https://host/setup.exe")
{
    Installer installer;
    installer.mKey = {"sku1", "soft"};
    installer.mSilent = inSilent;
    installer.mInstallerUrl = inUrl;
    return installer;
}

void AddComponent(Installer& ioInstaller, const std::string& inHash, const std::string& inUrl = "https://host/c")
{
    ioInstaller.AddComponent(inUrl, "", "/downloads/c", "installed", inHash, false, "kind", "name", "1.0");
}

} // namespace

TEST(InstallerRecord, NewInstallerIsUninitialisedInError)
{
    const Installer installer;
    EXPECT_FALSE(installer.mInitialized);
    EXPECT_EQ(installer.Status(), ProductStatus::Error);
    EXPECT_EQ(installer.mDownloadedSize, 0u);
    EXPECT_EQ(installer.mInstallProgress, -1.0);
    EXPECT_FALSE(installer.mSilent);
    EXPECT_FALSE(installer.mBusy);
}

TEST(InstallerRecord, ComponentStatusFromHashesAndDownloadPlace)
{
    Installer installer;
    installer.mHandledHashes = {"shared"};
    installer.AddComponent("u", "", "/p", "h1", "h1", false, "", "", "");
    installer.AddComponent("u", "", "/p", "h1", "shared", false, "", "", "");
    installer.AddComponent("u", "", "/p", "h1", "h2", false, "", "", "");
    installer.AddComponent("u", "", "", "h1", "h2", false, "", "", "");
    installer.AddComponent("", "", "/p", "h1", "h2", false, "", "", "");
    const std::vector<ProductStatus> expected{ProductStatus::UpToDate, ProductStatus::UpToDate,
                                              ProductStatus::UpdateNeeded, ProductStatus::Unknown,
                                              ProductStatus::Unknown};
    ASSERT_EQ(installer.mInstallComponents.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(installer.mInstallComponents[i].status, expected[i]) << "component " << i;
    }
    EXPECT_EQ(installer.mInstallComponents[2].path, "/p");
    EXPECT_EQ(installer.mInstallComponents[2].kind, "");
}

TEST(InstallerRecord, ZipUrlForcesThePatchInstall)
{
    InstallTest::LogCapture log;
    Installer installer = SoftInstaller(false, "https://host/package.zip");
    AddComponent(installer, "new");
    EXPECT_TRUE(installer.IsPatchInstall());
    EXPECT_TRUE(log.Has("Force patch install for zip https://host/package.zip"));
}

TEST(InstallerRecord, ForcedHashMakesOnlyASilentInstallAPatchInstall)
{
    InstallTest::LogCapture log;
    Installer silent = SoftInstaller(true);
    AddComponent(silent, "force");
    EXPECT_TRUE(silent.IsPatchInstall());
    EXPECT_TRUE(log.Has("Force patch install in silent mode for product sku1"));

    Installer interactive = SoftInstaller(false);
    AddComponent(interactive, "force");
    EXPECT_FALSE(interactive.IsPatchInstall());
}

TEST(InstallerRecord, SilentPatchInstallWhenNotEveryComponentIsPending)
{
    Installer allPending = SoftInstaller(true);
    AddComponent(allPending, "a");
    AddComponent(allPending, "b");
    EXPECT_FALSE(allPending.IsPatchInstall());

    Installer oneCurrent = SoftInstaller(true);
    AddComponent(oneCurrent, "a");
    AddComponent(oneCurrent, "installed");
    EXPECT_TRUE(oneCurrent.IsPatchInstall());

    Installer unused = SoftInstaller(true);
    AddComponent(unused, "unused");
    EXPECT_TRUE(unused.IsPatchInstall());

    Installer interactive = SoftInstaller(false);
    AddComponent(interactive, "installed");
    EXPECT_FALSE(interactive.IsPatchInstall());

    EXPECT_FALSE(SoftInstaller(true).IsPatchInstall()) << "no components";
}

TEST(InstallerRecord, OtherProductTypesAndEmptyUrlsInstallTheMainFile)
{
    InstallTest::LogCapture log;
    Installer firmware = SoftInstaller(true, "https://host/package.zip");
    firmware.mKey.type = "firmware";
    AddComponent(firmware, "force");
    EXPECT_FALSE(firmware.IsPatchInstall());

    Installer emptyUrl = SoftInstaller(true, "https://host/package.zip");
    AddComponent(emptyUrl, "a");
    AddComponent(emptyUrl, "b", "");
    EXPECT_FALSE(emptyUrl.IsPatchInstall());
    EXPECT_EQ(log.Count("Some of the components have empty download URL"), 1);
}

TEST(InstallerRecord, CopyKeepsTheStatus)
{
    Installer installer = SoftInstaller(true);
    installer.SetStatus(ProductStatus::InstallerAvailable);
    installer.mInstallProgress = 0.5;
    const Installer copy(installer);
    EXPECT_EQ(copy.Status(), ProductStatus::InstallerAvailable);
    EXPECT_EQ(copy.mInstallProgress, 0.5);
    EXPECT_EQ(copy.mKey, installer.mKey);
}
