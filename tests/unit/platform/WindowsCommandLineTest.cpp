#include "platform/WindowsCommandLine.h"

#include <gtest/gtest.h>

using Corvane::Platform::JoinCommandLine;
using Corvane::Platform::SplitCommandLine;
using Arguments = std::vector<std::string>;

TEST(WindowsCommandLine, JoinsWithSingleSpacesAndAddsNoQuotes)
{
    EXPECT_EQ(JoinCommandLine({"\"C:\\My App\\app.exe\"", "a b", "--x"}), "\"C:\\My App\\app.exe\" a b --x");
    EXPECT_EQ(JoinCommandLine({}), "");
}

struct SplitCase {
    const char* line;
    Arguments expected;
};

void PrintTo(const SplitCase& inCase, std::ostream* ioOut) { *ioOut << '[' << inCase.line << ']'; }

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, FollowsWindowsRules)
{
    EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitCommandLineTest, ::testing::Values(
    SplitCase{"", {}},
    SplitCase{"prog", {"prog"}},
    SplitCase{"\"/opt/My Product/run\" a b", {"/opt/My Product/run", "a", "b"}},
    SplitCase{"prog  a\t\tb  ", {"prog", "a", "b"}},
    SplitCase{"prog \"a b\" c", {"prog", "a b", "c"}},
    SplitCase{"prog a\"b c\"d", {"prog", "ab cd"}},
    SplitCase{"prog \"\"", {"prog", ""}},
    SplitCase{"prog a\\\\b", {"prog", "a\\\\b"}},
    SplitCase{"prog a\\\"b", {"prog", "a\"b"}},
    SplitCase{"prog a\\\\\"b c\"", {"prog", "a\\b c"}},
    SplitCase{"prog a\\\\\\\"b", {"prog", "a\\\"b"}},
    SplitCase{"prog \"a\"\"b\"", {"prog", "a\"b"}},
    SplitCase{"C:\\dir\\prog.exe x", {"C:\\dir\\prog.exe", "x"}},
    SplitCase{"\"C:\\dir\\\" x", {"C:\\dir\\", "x"}},
    SplitCase{"prog /VERYSILENT /NORESTART", {"prog", "/VERYSILENT", "/NORESTART"}}));

TEST(WindowsCommandLine, RoundTripOfQuotedProgramPathKeepsItWhole)
{
    const Arguments received = SplitCommandLine(JoinCommandLine({"\"/tmp/a b/prog\"", "x", "--disable-auto-update"}));
    EXPECT_EQ(received, (Arguments{"/tmp/a b/prog", "x", "--disable-auto-update"}));
}
