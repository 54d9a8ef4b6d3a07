// A held program file: its start runs the file that was held, whatever
// another program puts at its path meanwhile.
#include "platform/HeldFile.h"
#include "platform/ProcessStart.h"

#include "tests/support/HostPaths.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using Corvane::Platform::HeldFile;
using Corvane::Platform::StartAndWait;
using Corvane::Platform::StartFailure;
using Corvane::Platform::StartMode;

#ifdef _WIN32
constexpr bool kHoldDeniesRenaming = true;
#else
constexpr bool kHoldDeniesRenaming = false;
#endif

TEST(HeldProgramTest, StartRunsTheHeldProgramWhenAnotherIsRenamedOverIt)
{
    TestSupport::TempDir dir;
    const fs::path program = dir.Path() / ("setup" + TestSupport::kProgramSuffix);
    const fs::path record = dir.Path() / "record.txt";
    const TestSupport::ScopedEnvironment recordFile("ARGV_RECORD_FILE", record.string().c_str());
    fs::copy_file(TestPaths::ArgvRecorder(), program);
    fs::permissions(program, fs::owner_read | fs::owner_write);
    HeldFile held;
    ASSERT_EQ(held.Open(program.string()), 0);

    TestSupport::WriteFile(dir.Path() / "other", "not a program");
    boost::system::error_code renamed;
    fs::rename(dir.Path() / "other", program, renamed);
    EXPECT_EQ(static_cast<bool>(renamed), kHoldDeniesRenaming) << renamed.message();

    const auto outcome = StartAndWait(held, {program.string(), "held"}, StartMode::AsCaller);
    EXPECT_EQ(outcome.failure, StartFailure::None) << outcome.systemCode << " " << outcome.message;
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(TestSupport::ReadLines(record), (std::vector<std::string>{program.string(), "held"}));
}

TEST(HeldProgramTest, ANotHeldFileIsNotStarted)
{
    const HeldFile none;
    EXPECT_EQ(StartAndWait(none, {"setup"}, StartMode::AsCaller).failure, StartFailure::Other);
}
