// updater.exe is a window program. Started from a command prompt (no standard
// handles; the prompt runs in a pseudo console, as in a terminal window) it
// writes its usage lines and its console log lines to that console; started
// by a program without a console it still runs and ends as before.
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const std::string kUsage =
    "Usage: updater --product-sku SKU [--server URL] [--affinity AFFINITY] [-- RELAUNCH_ARG [RELAUNCH_ARG ...]]";
const std::string kExample = "Example: updater --product-sku myproduct --affinity staging -- "
                             "\"/Application/Corvane/My Product.app\" myarg1 myarg2";

// Runs the program through console_parent; the first line is "exit=CODE",
// the rest is the text that reached the console, if there is one.
Lines RunFromParent(const std::string& inMode, const Lines& inProgram)
{
    const TestSupport::TempDir folder;
    const std::string output = (folder.Path() / "console.txt").string();
    Lines command{TestPaths::ConsoleParent(), inMode, output};
    command.insert(command.end(), inProgram.begin(), inProgram.end());
    const TestSupport::ChildResult parent = TestSupport::RunProgram(command);
    EXPECT_EQ(parent.exitCode, 0) << "console_parent " << inMode;
    return TestSupport::ReadLines(output);
}

bool Holds(const Lines& inLines, const std::string& inLine)
{
    return std::find(inLines.begin(), inLines.end(), inLine) != inLines.end();
}

} // namespace

TEST(UpdaterConsole, UsageLinesReachTheConsoleOfTheStartingPrompt)
{
    const Lines console = RunFromParent("pseudo-console", {TestPaths::Updater(), "--product-sku"});
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.front(), "exit=1");
    EXPECT_TRUE(Holds(console, kUsage) && Holds(console, kExample)) << ::testing::PrintToString(console);
}

// The updater's logger in a window program of its own: the updater itself
// shows its window before most lines, and Wine without a display has none.
TEST(UpdaterConsole, ConsoleLogLinesReachTheConsoleOfTheStartingPrompt)
{
    const TestSupport::ScopedEnvironment log("UPDATER_LOG", "console,nocolour,bogus");
    const Lines console = RunFromParent("pseudo-console", {TestPaths::ConsoleLogProbe()});
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.front(), "exit=0");
    EXPECT_TRUE(std::any_of(console.begin(), console.end(), [](const std::string& inLine) {
        return inLine.rfind("| ", 0) == 0 && inLine.find("| log line of a window program") != std::string::npos;
    })) << ::testing::PrintToString(console);
    EXPECT_TRUE(std::any_of(console.begin(), console.end(), [](const std::string& inLine) {
        return inLine.find("bogus") != std::string::npos;
    })) << "the report of the unknown setting goes to the console too: " << ::testing::PrintToString(console);
}

TEST(UpdaterConsole, StartedWithoutAConsoleItRunsAndEndsAsBefore)
{
    const TestSupport::ScopedEnvironment log("UPDATER_LOG", "console");
    EXPECT_EQ(RunFromParent("without-console", {TestPaths::Updater(), "--product-sku"}), Lines{"exit=1"});
}
