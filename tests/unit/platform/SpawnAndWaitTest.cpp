#include "platform/ProcessOverlay.h"

#include "tests/support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = boost::filesystem;
using Corvane::Platform::SpawnAndWait;
using TestSupport::ScopedEnvironment;

namespace {

// A copy of the argument recorder, in a folder whose name has a space, and
// without execute permission, as a fresh download would be.
class SpawnAndWaitTest : public ::testing::Test
{
protected:
    SpawnAndWaitTest()
    {
        fs::create_directories(mDir.Path() / "my tools");
        fs::copy_file(ARGV_RECORDER_PATH, mProgram);
        fs::permissions(mProgram, fs::owner_read | fs::owner_write);
    }

    TestSupport::TempDir mDir;
    const fs::path mProgram = mDir.Path() / "my tools" / "setup";
    const fs::path mRecord = mDir.Path() / "record.txt";
    ScopedEnvironment mRecordFile{"ARGV_RECORD_FILE", mRecord.c_str()};
};

} // namespace

TEST_F(SpawnAndWaitTest, ChildReceivesTheWindowsSplitAndItsExitCodeComesBack)
{
    ScopedEnvironment exitCode("ARGV_RECORD_EXIT", "3");
    const std::string quoted = "\"" + mProgram.string() + "\"";
    EXPECT_EQ(SpawnAndWait(mProgram.string(), {quoted, "/VERYSILENT", "/NORESTART", "a\\\"b"}), 3);
    const std::vector<std::string> expected{mProgram.string(), "/VERYSILENT", "/NORESTART", "a\"b"};
    EXPECT_EQ(TestSupport::ReadLines(mRecord), expected);
    EXPECT_TRUE((fs::status(mProgram).permissions() & fs::owner_exe) != 0)
        << "the owner was given execute permission";
}

TEST_F(SpawnAndWaitTest, ZeroExitCodeIsReported)
{
    EXPECT_EQ(SpawnAndWait(mProgram.string(), {mProgram.string()}), 0);
}

TEST_F(SpawnAndWaitTest, ProgramThatCannotStartOrDiesBySignalFails)
{
    EXPECT_EQ(SpawnAndWait((mDir.Path() / "missing").string(), {"missing"}), std::nullopt);
    EXPECT_EQ(SpawnAndWait(mDir.Path().string(), {"folder"}), std::nullopt) << "a folder is not a program";

    const fs::path killer = mDir.Path() / "killer";
    TestSupport::WriteFile(killer, "#!/bin/sh\nkill -9 $$\n");
    EXPECT_EQ(SpawnAndWait(killer.string(), {killer.string()}), std::nullopt);
}
