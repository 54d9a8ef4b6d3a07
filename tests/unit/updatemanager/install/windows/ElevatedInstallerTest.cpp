// An installer whose manifest asks for administrator rights, installed by the
// engine as a downloaded one would be.
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/unit/updatemanager/install/InstallTestSupport.h"
#include "updatemanager/src/install/Installer.h"

#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using namespace Corvane::UpdateManager;
using InstallTest::Step;

TEST(ElevatedInstallerTest, InstallsAndGivesItsExitCode)
{
    TestSupport::TempDir dir;
    const fs::path setup = dir.Path() / "setup.exe";
    const fs::path record = dir.Path() / "runs.txt";
    InstallTest::WriteScriptedInstaller(setup, {Step({"record", record.string()}), Step({"exit", "3", "0"})},
                                        TestPaths::AdminScriptedInstaller());
    Installer installer;
    installer.mInstallerPath = setup;
    installer.mSilent = true;
    installer.SetStatus(ProductStatus::InstallInProgress);
    InstallTest::LogCapture log;

    installer.RunInstall();

    // The silent run exits with 3, the interactive one with 0: both codes came back.
    EXPECT_EQ(installer.Status(), ProductStatus::InstallComplete) << log.All();
    EXPECT_EQ(TestSupport::ReadLines(record), (std::vector<std::string>{"run [/VERYSILENT] [/NORESTART]", "run"}));
}
