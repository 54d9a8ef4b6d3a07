#include "platform/ProcessOverlay.h"

#include "tests/fixtures/ElementList.h"
#include "tests/support/HostPaths.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>


namespace fs = boost::filesystem;
using Corvane::Platform::SpawnAndWait;
using TestSupport::ScopedEnvironment;
using Arguments = std::vector<std::string>;

namespace {

#ifdef _WIN32
// The runtime starts the product as a new process and ends the caller with 0.
constexpr int kCallerExitCode = 0;
#else
// The process becomes the product: its exit code is the product's.
constexpr int kCallerExitCode = 5;
#endif

// The probe replaces itself by a copy of the argument recorder, which exits
// with 5. On Windows the product may still be running when the caller has
// ended, so its record is waited for.
class ReplaceProcessTest : public ::testing::Test
{
protected:
    ReplaceProcessTest()
    {
        fs::create_directories(mProduct.parent_path());
        fs::copy_file(TestPaths::ArgvRecorder(), mProduct);
    }

    std::optional<int> Relaunch(const std::string& inPath, const Arguments& inElements)
    {
        ScopedEnvironment path("RELAUNCH_PATH", inPath.c_str());
        ScopedEnvironment elements("RELAUNCH_ARGUMENTS", TestSupport::JoinElements(inElements).c_str());
        return SpawnAndWait(TestPaths::RelaunchProbe(), {"relaunch_probe"});
    }

    TestSupport::TempDir mDir;
    const fs::path mProduct = mDir.Path() / "My Product" / ("product" + TestSupport::kProgramSuffix);
    const fs::path mRecord = mDir.Path() / "record.txt";
    const fs::path mSystemRecord = mDir.Path() / "system-record.txt";
    ScopedEnvironment mRecordFile{"ARGV_RECORD_FILE", mRecord.string().c_str()};
    ScopedEnvironment mSystemRecordFile{"ARGV_RECORD_SYSTEM_FILE", mSystemRecord.string().c_str()};
    ScopedEnvironment mExitCode{"ARGV_RECORD_EXIT", "5"};
};

} // namespace

TEST_F(ReplaceProcessTest, ProductReceivesTheJoinedLineSplitAgain)
{
    const Arguments elements{"\"" + mProduct.string() + "\"", "two words", "\"kept together\"", "--disable-auto-update"};
    EXPECT_EQ(Relaunch(mProduct.string(), elements), kCallerExitCode);
    const Arguments expected{mProduct.string(), "two", "words", "kept together", "--disable-auto-update"};
    EXPECT_EQ(TestSupport::WaitForLines(mSystemRecord, expected.size()), expected);
}

// The relaunch list is UTF-8, as the process's own argument list gives it.
TEST_F(ReplaceProcessTest, TextBeyondAsciiArrivesUnchanged)
{
    const std::string name = "J\xC3\xBCrgen \xE2\x82\xAC \xE4\xB8\xAD";
    EXPECT_EQ(Relaunch(mProduct.string(), {"\"" + mProduct.string() + "\"", "\"" + name + "\""}), kCallerExitCode);
    EXPECT_EQ(TestSupport::WaitForLines(mSystemRecord, 2), (Arguments{mProduct.string(), name}));
}

TEST_F(ReplaceProcessTest, ProgramThatCannotStartReturns)
{
    const std::string missing = (mDir.Path() / ("missing" + TestSupport::kProgramSuffix)).string();
    EXPECT_EQ(Relaunch(missing, {missing, "a"}), 1);
    EXPECT_FALSE(fs::exists(mRecord));
}
