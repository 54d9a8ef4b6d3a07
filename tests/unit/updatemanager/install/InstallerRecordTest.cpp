#include "updatemanager/src/install/Installer.h"

#include "tests/unit/updatemanager/install/InstallTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>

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

struct ComponentSpec {
    std::string hash;
    std::string url = "https://host/c";
};

struct PatchCase {
    const char* name;
    std::string type;
    bool silent;
    std::string url;
    std::vector<ComponentSpec> components; // "installed" is the installed hash
    bool patch;
    std::string logLine; // logged once when not empty
};

void PrintTo(const PatchCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

class PatchInstallTest : public ::testing::TestWithParam<PatchCase> {};

TEST_P(PatchInstallTest, ChoosesTheComponentsOrTheMainFile)
{
    const PatchCase& c = GetParam();
    InstallTest::LogCapture log;
    Installer installer = SoftInstaller(c.silent, c.url);
    installer.mKey.type = c.type;
    for (const ComponentSpec& component : c.components) {
        AddComponent(installer, component.hash, component.url);
    }
    EXPECT_EQ(installer.IsPatchInstall(), c.patch);
    if (!c.logLine.empty()) {
        EXPECT_EQ(log.Count(c.logLine), 1u) << log.All();
    }
}

const std::string kExe = "https://host/setup.exe";
const std::string kZip = "https://host/package.zip";

INSTANTIATE_TEST_SUITE_P(Cases, PatchInstallTest, ::testing::Values(
    PatchCase{"ZipUrlForcesIt", "soft", false, kZip, {{"new"}}, true,
              "Force patch install for zip https://host/package.zip"},
    PatchCase{"ForcedHashWhenSilent", "soft", true, kExe, {{"force"}}, true,
              "Force patch install in silent mode for product sku1"},
    PatchCase{"ForcedHashWhenInteractive", "soft", false, kExe, {{"force"}}, false, ""},
    PatchCase{"SilentWithEveryComponentPending", "soft", true, kExe, {{"a"}, {"b"}}, false, ""},
    PatchCase{"SilentWithOneComponentCurrent", "soft", true, kExe, {{"a"}, {"installed"}}, true, ""},
    PatchCase{"SilentWithAnUnusedComponent", "soft", true, kExe, {{"unused"}}, true, ""},
    PatchCase{"InteractiveWithOneComponentCurrent", "soft", false, kExe, {{"installed"}}, false, ""},
    PatchCase{"SilentWithoutComponents", "soft", true, kExe, {}, false, ""},
    PatchCase{"OtherProductType", "firmware", true, kZip, {{"force"}}, false, ""},
    PatchCase{"ComponentWithoutUrl", "soft", true, kZip, {{"a"}, {"b", ""}}, false,
              "Some of the components have empty download URL"}));

// The copy is written out by hand (the atomics have none): what the install
// thread and the window read must come across, and so must the install kind
// chosen when the download was launched.
TEST(InstallerRecord, CopyAndAssignmentKeepTheStateAndTheChosenInstallKind)
{
    Installer installer = SoftInstaller(true);
    AddComponent(installer, "a");
    AddComponent(installer, "installed");
    installer.KeepInstallKind(); // the components, as a silent install
    installer.mSilent = false;   // on its own, the main file now
    installer.SetStatus(ProductStatus::InstallerAvailable);
    installer.mInstallProgress = 0.5;
    installer.mBusy = true;
    installer.mHandledHashes = {"shared"};

    const Installer copied(installer);
    Installer assigned;
    assigned = installer;
    const Installer& same = installer;
    installer = same;
    for (const Installer* copy : std::initializer_list<const Installer*>{&copied, &assigned, &installer}) {
        EXPECT_FALSE(copy->IsPatchInstall());
        EXPECT_TRUE(copy->InstallsComponents()) << "the kind chosen at download time";
        EXPECT_EQ(copy->Status(), ProductStatus::InstallerAvailable);
        EXPECT_EQ(copy->mInstallProgress, 0.5);
        EXPECT_TRUE(copy->mBusy);
        EXPECT_EQ(copy->mKey, installer.mKey);
        EXPECT_EQ(copy->mHandledHashes, std::vector<std::string>{"shared"});
        ASSERT_EQ(copy->mInstallComponents.size(), 2u);
        EXPECT_EQ(copy->mInstallComponents[1].status, ProductStatus::UpToDate);
    }
}
