// An installer file still open for writing elsewhere cannot be started on
// POSIX ("text file busy"): the start is made again until it is closed.
#include "tests/support/TempDir.h"
#include "tests/unit/updatemanager/install/InstallTestSupport.h"
#include "updatemanager/src/install/Installer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace fs = boost::filesystem;
using namespace Corvane::UpdateManager;

TEST(BusyInstallerTest, StartsOnceTheWriterHasClosedIt)
{
    TestSupport::TempDir dir;
    const fs::path setup = dir.Path() / "setup.exe";
    const fs::path record = dir.Path() / "runs.txt";
    InstallTest::WriteFakeInstaller(setup, record, 0, 1);
    Installer installer;
    installer.mInstallerPath = setup;
    installer.mSilent = true;
    installer.SetStatus(ProductStatus::InstallInProgress);
    InstallTest::LogCapture log;

    // Held until the first retry, as a scanner would hold a Windows file.
    const std::string retried = "Retrying start of " + setup.string();
    auto writer = std::make_unique<std::ofstream>(setup.string(), std::ios::app | std::ios::binary);
    ASSERT_TRUE(writer->is_open());
    std::thread release([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!log.Contains(retried) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        writer.reset();
    });
    installer.RunInstall();
    release.join();

    EXPECT_TRUE(log.Contains(retried)) << "the start was never retried:\n" << log.All();
    EXPECT_EQ(installer.Status(), ProductStatus::InstallComplete);
    EXPECT_EQ(TestSupport::ReadLines(record), (std::vector<std::string>{"run [/VERYSILENT] [/NORESTART]"}));
}
