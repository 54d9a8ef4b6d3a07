#include "app/CommandLine.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using namespace Corvane::Updater;
using Arguments = std::vector<std::string>;

// The relaunch replaces the process, so each case runs in a forked child.
class RelaunchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(mDir.Path() / "My Product");
        fs::copy_file(ARGV_RECORDER_PATH, mProduct);
    }

    TestSupport::ChildResult Relaunch(const Arguments& inArguments, bool inRelaunch, bool inSucceeded)
    {
        return TestSupport::RunInChild([&] {
            gRelaunchArguments = inArguments;
            RecordOutcome(inRelaunch, inSucceeded);
            return RelaunchProduct();
        });
    }

    Arguments Received() const { return TestSupport::ReadLines(mRecord); }

    TestSupport::TempDir mDir;
    fs::path mProduct = mDir.Path() / "My Product" / "product bin";
    fs::path mRecord = mDir.Path() / "received.txt";
    TestSupport::ScopedEnvironment mRecordFile{"ARGV_RECORD_FILE", mRecord.c_str()};
};

TEST_F(RelaunchTest, QuotedPathWithSpacesArrivesAsOneArgument)
{
    const TestSupport::ChildResult result = Relaunch({"\"" + mProduct.string() + "\"", "a", "b"}, true, true);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(Received(), (Arguments{mProduct.string(), "a", "b"}));
}

TEST_F(RelaunchTest, FailedUpdateAddsTheFlagLast)
{
    const TestSupport::ChildResult result = Relaunch({"\"" + mProduct.string() + "\"", "a"}, true, false);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(Received(), (Arguments{mProduct.string(), "a", "--disable-auto-update"}));
}

TEST_F(RelaunchTest, ArgumentsAreJoinedAndSplitAsOnWindows)
{
    // The caller's elements are joined with spaces without quoting, so an
    // unquoted element with a space arrives as two arguments.
    Relaunch({"\"" + mProduct.string() + "\"", "two words", "\"kept together\""}, true, true);
    EXPECT_EQ(Received(), (Arguments{mProduct.string(), "two", "words", "kept together"}));
}

TEST_F(RelaunchTest, MissingProgramGivesExitCodeOne)
{
    const TestSupport::ChildResult result = Relaunch({(mDir.Path() / "missing").string()}, true, true);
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
