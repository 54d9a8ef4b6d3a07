// updatectl update, black box: the real program on a definition file against
// nginx, installing with scripted installers; their runs, the output and
// exit codes, and Ctrl+C during an install.
#include "tests/integration/updatectl/UpdateCases.h"
#include "tests/integration/updatectl/UpdatectlFixture.h"
#include "tests/support/ChildProcess.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <csignal>

namespace fs = boost::filesystem;
using namespace UpdatectlTests;

class UpdateTest : public UpdatectlFixture, public ::testing::WithParamInterface<UpdateCase>
{
protected:
    void SetUp() override { fs::create_directories(Downloads()); }

    fs::path Downloads() const { return mHome.Path() / "Downloads"; }

    CtlOutcome RunUpdatectl(const Arguments& inArguments, const WhileRunning& inWhileRunning = {}) const
    {
        return Run(inArguments, {{"XDG_DOWNLOAD_DIR", Downloads().string()}}, TestPaths::Updatectl(), inWhileRunning);
    }

    UpdateSite Site() const
    {
        const ScanSite files = {mHome.Path() / "update", [](const fs::path& inPath) { return inPath.string(); }, {},
                                [this](const Arguments& inArguments) { return RunUpdatectl(inArguments); }};
        return {files, &UpdatectlFixture::Put, sNginx->HttpUrl(""), Downloads(), TestPaths::ScriptedInstaller()};
    }
};

TEST_P(UpdateTest, InstallerRunsExitCodeAndOutput)
{
    RunUpdateCase(GetParam(), Site());
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateTest, ::testing::ValuesIn(UpdateCases()),
                         [](const auto& inInfo) { return std::string(inInfo.param.name); });

// Ctrl+C while an installer runs: updatectl waits for it to end, then exits 4.
TEST_F(UpdateTest, InterruptWaitsForTheRunningInstaller)
{
    UpdatedProduct product{"up-int", "1.0", "2.0"};
    product.installMs = 1500;
    const UpdateSite site = Site();
    const Arguments arguments = PrepareUpdateCase({"Interrupted", {product}, {}, 4, {}, "", ""}, site);
    const fs::path runs = site.files.folder / "up-int.runs";
    const fs::path ended = site.files.folder / "up-int.ended";
    bool endedAtInterrupt = true;
    const CtlOutcome outcome = RunUpdatectl(arguments, [&](TestSupport::RunningProgram& ioProgram) {
        ASSERT_EQ(TestSupport::WaitForLines(runs, 1).size(), 1u);
        endedAtInterrupt = fs::exists(ended);
        ioProgram.Signal(SIGINT);
    });
    EXPECT_FALSE(endedAtInterrupt);
    EXPECT_EQ(outcome.exitCode, 4) << outcome.out << outcome.err;
    EXPECT_TRUE(fs::exists(ended)) << "updatectl ended before its installer";
}
