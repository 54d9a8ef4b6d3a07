#include "app/CommandLine.h"

#include <gtest/gtest.h>

using namespace Corvane::Updater;
using Arguments = std::vector<std::string>;

struct ParseCase {
    const char* name;
    Arguments arguments;
    bool valid;
    const char* sku;
    const char* server;
    const char* affinity;
    Arguments relaunch;
};

void PrintTo(const ParseCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

class ParseArgumentsTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseArgumentsTest, FollowsTheStateMachine)
{
    const ParseCase& c = GetParam();
    Arguments relaunch;
    const std::optional<CommandLineOptions> options = ParseArguments(c.arguments, relaunch);
    ASSERT_EQ(options.has_value(), c.valid);
    if (c.valid) {
        EXPECT_EQ(options->sku, c.sku);
        EXPECT_EQ(options->server, c.server);
        EXPECT_EQ(options->affinity, c.affinity);
        EXPECT_EQ(relaunch, c.relaunch);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseArgumentsTest, ::testing::Values(
    ParseCase{"NoArguments", {}, false, "", "", "", {}},
    ParseCase{"SkuWithoutValue", {"--product-sku"}, false, "", "", "", {}},
    ParseCase{"ServerWithoutValue", {"--product-sku", "x", "--server"}, false, "", "", "", {}},
    ParseCase{"AffinityWithoutValue", {"--product-sku", "x", "--affinity"}, false, "", "", "", {}},
    ParseCase{"EmptySku", {"--product-sku", ""}, false, "", "", "", {}},
    ParseCase{"SeparatorFirst", {"--", "--product-sku", "x"}, false, "", "", "", {}},
    ParseCase{"AllOptions", {"--product-sku", "p", "--server", "https://s", "--affinity", "beta", "--", "\"/opt/My P\"", "a"},
              true, "p", "https://s", "beta", {"\"/opt/My P\"", "a"}},
    ParseCase{"UnknownIgnored", {"-v", "--product-sku", "p", "--verbose"}, true, "p", "", "", {}},
    ParseCase{"ValueThatLooksLikeAnOption", {"--product-sku", "p", "--server", "--affinity"}, true, "p", "--affinity", "", {}},
    ParseCase{"RepeatedOptionOverwrites", {"--product-sku", "p", "--product-sku", "q"}, true, "q", "", "", {}},
    ParseCase{"OptionsAfterSeparatorAreRelaunchArguments", {"--product-sku", "X", "--", "--product-sku", "Y", "--"},
              true, "X", "", "", {"--product-sku", "Y", "--"}},
    ParseCase{"SeparatorWithNothingAfter", {"--product-sku", "p", "--"}, true, "p", "", "", {}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(CommandLine, UsageText)
{
    std::ostringstream out;
    PrintUsage(out);
    EXPECT_EQ(out.str(),
              "Usage: updater --product-sku SKU [--server URL] [--affinity AFFINITY] [-- RELAUNCH_ARG [RELAUNCH_ARG ...]]\n"
              "Example: updater --product-sku myproduct --affinity staging -- \"/Application/Corvane/My Product.app\" myarg1 myarg2\n");
}

TEST(CommandLine, RelaunchExecutablePathDropsOneQuotePair)
{
    EXPECT_EQ(RelaunchExecutablePath("\"/opt/My Product/run\""), "/opt/My Product/run");
    EXPECT_EQ(RelaunchExecutablePath("/opt/run"), "/opt/run");
    EXPECT_EQ(RelaunchExecutablePath("\"/opt/run"), "/opt/run");
    EXPECT_EQ(RelaunchExecutablePath("\""), "");
    EXPECT_EQ(RelaunchExecutablePath("\"\"\"x\"\""), "\"\"x\"");
}

TEST(CommandLine, RecordOutcomeAppendsTheFlagOnlyOnFailure)
{
    gRelaunchArguments = {"a"};
    RecordOutcome(true, true);
    EXPECT_TRUE(gRelaunchRequested);
    EXPECT_EQ(gRelaunchArguments, (Arguments{"a"}));
    RecordOutcome(false, false);
    EXPECT_FALSE(gRelaunchRequested);
    EXPECT_EQ(gRelaunchArguments, (Arguments{"a", "--disable-auto-update"}));
    gRelaunchArguments.clear();
}
