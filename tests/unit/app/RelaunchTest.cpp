#include "tests/fixtures/ElementList.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HostPaths.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using Arguments = std::vector<std::string>;
using TestSupport::ScopedEnvironment;

// The relaunch ends the process (on POSIX it becomes the product), so each
// case runs the updater's ending in a probe program of its own.
class RelaunchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(mProduct.parent_path());
        fs::copy_file(TestPaths::ArgvRecorder(), mProduct);
    }

    TestSupport::ChildResult Relaunch(const Arguments& inArguments, bool inRelaunch, bool inSucceeded)
    {
        ScopedEnvironment elements("RELAUNCH_ARGUMENTS", TestSupport::JoinElements(inArguments).c_str());
        const std::string flags{inRelaunch ? '1' : '0', inSucceeded ? '1' : '0'};
        ScopedEnvironment outcome("RELAUNCH_OUTCOME", flags.c_str());
        return TestSupport::RunProgram({TestPaths::UpdaterRelaunchProbe()});
    }

    // On Windows the product may still be running when the probe has ended.
    Arguments Received(std::size_t inCount) const { return TestSupport::WaitForLines(mRecord, inCount); }

    TestSupport::TempDir mDir;
    fs::path mProduct = mDir.Path() / "My Product" / ("product bin" + TestSupport::kProgramSuffix);
    fs::path mRecord = mDir.Path() / "received.txt";
    ScopedEnvironment mRecordFile{"ARGV_RECORD_FILE", mRecord.string().c_str()};
};

TEST_F(RelaunchTest, QuotedPathWithSpacesArrivesAsOneArgument)
{
    const TestSupport::ChildResult result = Relaunch({"\"" + mProduct.string() + "\"", "a", "b"}, true, true);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(Received(3), (Arguments{mProduct.string(), "a", "b"}));
}

TEST_F(RelaunchTest, FailedUpdateAddsTheFlagLast)
{
    const TestSupport::ChildResult result = Relaunch({"\"" + mProduct.string() + "\"", "a"}, true, false);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(Received(3), (Arguments{mProduct.string(), "a", "--disable-auto-update"}));
}

TEST_F(RelaunchTest, ArgumentsAreJoinedAndSplitAsOnWindows)
{
    // The caller's elements are joined with spaces without quoting, so an
    // unquoted element with a space arrives as two arguments.
    Relaunch({"\"" + mProduct.string() + "\"", "two words", "\"kept together\""}, true, true);
    EXPECT_EQ(Received(4), (Arguments{mProduct.string(), "two", "words", "kept together"}));
}

TEST_F(RelaunchTest, MissingProgramGivesExitCodeOne)
{
    const std::string missing = (mDir.Path() / ("missing" + TestSupport::kProgramSuffix)).string();
    const TestSupport::ChildResult result = Relaunch({missing}, true, true);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(fs::exists(mRecord));
}

TEST_F(RelaunchTest, NoRelaunchRequestedReturnsZero)
{
    const TestSupport::ChildResult result = Relaunch({mProduct.string()}, false, true);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(fs::exists(mRecord));
    EXPECT_EQ(Relaunch({}, true, true).exitCode, 0) << "nothing to relaunch";
}
