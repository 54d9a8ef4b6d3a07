// A start through the shell's elevation prompt: the program receives the
// same arguments and its exit code comes back, as for a plain start.
#include "platform/ProcessStart.h"
#include "platform/WindowsCommandLine.h"

#include "tests/support/HostPaths.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using namespace Corvane::Platform;
using TestSupport::ScopedEnvironment;

TEST(ElevatedStartTest, ProgramRunsWithItsArgumentsAndGivesItsExitCode)
{
    TestSupport::TempDir dir;
    fs::create_directories(dir.Path() / "my tools");
    const fs::path program = dir.Path() / "my tools" / "setup.exe";
    fs::copy_file(TestPaths::ArgvRecorder(), program);
    const fs::path record = dir.Path() / "record.txt";
    const ScopedEnvironment recordFile("ARGV_RECORD_FILE", record.string().c_str());
    const ScopedEnvironment exitCode("ARGV_RECORD_EXIT", "7");
    const std::vector<std::string> line{"\"" + program.string() + "\"", "/VERYSILENT", "\"a b\""};

    const StartOutcome outcome = StartAndWait(program.string(), line, StartMode::Elevated);

    EXPECT_EQ(outcome.failure, StartFailure::None) << outcome.systemCode << " " << outcome.message;
    EXPECT_EQ(outcome.exitCode, 7);
    EXPECT_EQ(TestSupport::ReadLines(record), SplitCommandLine(JoinCommandLine(line)));
}

TEST(ElevatedStartTest, MissingProgramIsAFailedStartWithTheSystemsText)
{
    TestSupport::TempDir dir;
    const std::string missing = (dir.Path() / "missing.exe").string();
    for (const StartMode mode : {StartMode::AsCaller, StartMode::Elevated}) {
        const StartOutcome outcome = StartAndWait(missing, {missing}, mode);
        EXPECT_EQ(outcome.failure, StartFailure::Other);
        // The shell's code varies (Wine's is 1400); a plain start's is ERROR_FILE_NOT_FOUND.
        EXPECT_NE(outcome.systemCode, 0);
        if (mode == StartMode::AsCaller) {
            EXPECT_EQ(outcome.systemCode, 2);
        }
        EXPECT_FALSE(outcome.message.empty());
        EXPECT_EQ(outcome.exitCode, std::nullopt);
    }
}
