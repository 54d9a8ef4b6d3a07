#include "platform/ProcessOverlay.h"
#include "platform/WindowsCommandLine.h"

#include "tests/support/HostPaths.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using Corvane::Platform::JoinCommandLine;
using Corvane::Platform::SpawnAndWait;
using Corvane::Platform::SplitCommandLine;
using TestSupport::ScopedEnvironment;
using Arguments = std::vector<std::string>;

namespace {

// A copy of the argument recorder, in a folder whose name has a space, and
// without execute permission, as a fresh download would be.
class SpawnAndWaitTest : public ::testing::Test
{
protected:
    SpawnAndWaitTest()
    {
        fs::create_directories(mDir.Path() / "my tools");
        fs::copy_file(TestPaths::ArgvRecorder(), mProgram);
        fs::permissions(mProgram, fs::owner_read | fs::owner_write);
    }

    std::string Program() const { return mProgram.string(); }
    std::string QuotedProgram() const { return "\"" + mProgram.string() + "\""; }

    TestSupport::TempDir mDir;
    const fs::path mProgram = mDir.Path() / "my tools" / ("setup" + TestSupport::kProgramSuffix);
    const fs::path mRecord = mDir.Path() / "record.txt";
    const fs::path mSystemRecord = mDir.Path() / "system-record.txt";
    ScopedEnvironment mRecordFile{"ARGV_RECORD_FILE", mRecord.string().c_str()};
    ScopedEnvironment mSystemRecordFile{"ARGV_RECORD_SYSTEM_FILE", mSystemRecord.string().c_str()};
};

struct SpawnCase {
    const char* what;
    bool quoteProgram;
    Arguments arguments; // after the program
    // Where the system's own split (CommandLineToArgvW) parts from the C
    // runtime's on Windows: what it gives after the program; empty when the same.
    Arguments windowsSystemSplit = {};
};

void PrintTo(const SpawnCase& inCase, std::ostream* ioOut) { *ioOut << inCase.what; }

class SpawnRoundTrip : public SpawnAndWaitTest, public ::testing::WithParamInterface<SpawnCase> {};

} // namespace

// The child receives what our own split of the joined line gives: in its main
// and in the system's argument list. On POSIX the backend applies that split
// itself; on Windows the C runtime and the system split the line.
TEST_P(SpawnRoundTrip, ChildReceivesTheSplitOfTheJoinedLine)
{
    Arguments line{GetParam().quoteProgram ? QuotedProgram() : Program()};
    line.insert(line.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    ASSERT_EQ(SpawnAndWait(Program(), line), 0);
    const Arguments expected = SplitCommandLine(JoinCommandLine(line));
    EXPECT_EQ(TestSupport::ReadLines(mRecord), expected) << "main's arguments";
    Arguments expectedBySystem = expected;
#ifdef _WIN32
    if (!GetParam().windowsSystemSplit.empty()) {
        expectedBySystem.resize(1);
        const Arguments& rest = GetParam().windowsSystemSplit;
        expectedBySystem.insert(expectedBySystem.end(), rest.begin(), rest.end());
    }
#endif
    EXPECT_EQ(TestSupport::ReadLines(mSystemRecord), expectedBySystem) << "the system's argument list";
}

INSTANTIATE_TEST_SUITE_P(Cases, SpawnRoundTrip, ::testing::Values(
    SpawnCase{"silent installer", true, {"/VERYSILENT", "/NORESTART", "/LOG=x"}},
    SpawnCase{"unquoted program path splits at its space", false, {"x"}},
    SpawnCase{"spaces split, quotes group", true, {"a b", "\"c d\"", "e\"f g\"h"}},
    SpawnCase{"escaped quote", true, {"a\\\"b"}},
    SpawnCase{"backslashes before a quote halve", true, {"a\\\\\"b c\""}},
    SpawnCase{"backslashes elsewhere stay", true, {"a\\\\b", "C:\\dir\\"}},
    SpawnCase{"empty quotes are an empty argument", true, {"\"\"", "z"}},
    // The runtime gives a"b c, then d; the system ends the quotes at the doubled quote.
    SpawnCase{"doubled quote inside quotes", true, {"\"a\"\"b c\"", "d"}, {"a\"b", "c d"}},
    SpawnCase{"an empty element vanishes", true, {"", "z"}},
    SpawnCase{"disable flag last", true, {"myarg1", "--disable-auto-update"}}));

struct ExitCase {
    const char* code;
    int expected;
};

class SpawnExitCode : public SpawnAndWaitTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(SpawnExitCode, ComesBack)
{
    ScopedEnvironment exitCode("ARGV_RECORD_EXIT", GetParam().code);
    EXPECT_EQ(SpawnAndWait(Program(), {QuotedProgram()}), GetParam().expected);
}

#ifdef _WIN32
constexpr int kExitCode256 = 256; // Windows keeps every bit of the code
#else
constexpr int kExitCode256 = 0; // POSIX keeps its low 8 bits
#endif

INSTANTIATE_TEST_SUITE_P(Codes, SpawnExitCode, ::testing::Values(
    ExitCase{"0", 0}, ExitCase{"1", 1}, ExitCase{"3", 3}, ExitCase{"255", 255}, ExitCase{"256", kExitCode256}));

TEST_F(SpawnAndWaitTest, ProgramThatCannotStartFails)
{
    EXPECT_EQ(SpawnAndWait((mDir.Path() / ("missing" + TestSupport::kProgramSuffix)).string(), {"missing"}),
              std::nullopt);
    EXPECT_EQ(SpawnAndWait(mDir.Path().string(), {"folder"}), std::nullopt) << "a folder is not a program";
}

#ifndef _WIN32 // execute permission and signals exist only on POSIX
TEST_F(SpawnAndWaitTest, OwnerIsGivenExecutePermission)
{
    EXPECT_EQ(SpawnAndWait(Program(), {Program()}), 0);
    EXPECT_TRUE((fs::status(mProgram).permissions() & fs::owner_exe) != 0);
}

TEST_F(SpawnAndWaitTest, ProgramKilledBySignalFails)
{
    const fs::path killer = mDir.Path() / "killer";
    TestSupport::WriteFile(killer, "#!/bin/sh\nkill -9 $$\n");
    EXPECT_EQ(SpawnAndWait(killer.string(), {killer.string()}), std::nullopt);
}
#endif
