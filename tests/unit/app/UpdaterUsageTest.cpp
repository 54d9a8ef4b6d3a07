#include "tests/support/ChildProcess.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

using Arguments = std::vector<std::string>;

class UpdaterUsageTest : public ::testing::TestWithParam<Arguments> {};

TEST_P(UpdaterUsageTest, BadCommandLinePrintsUsageAndExitsWithOne)
{
    Arguments arguments{TestPaths::Updater()};
    arguments.insert(arguments.end(), GetParam().begin(), GetParam().end());
    const TestSupport::ChildResult result = TestSupport::RunProgram(arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output,
              "Usage: updater --product-sku SKU [--server URL] [--affinity AFFINITY] [-- RELAUNCH_ARG [RELAUNCH_ARG ...]]\n"
              "Example: updater --product-sku myproduct --affinity staging -- \"/Application/Corvane/My Product.app\" myarg1 myarg2\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdaterUsageTest, ::testing::Values(
    Arguments{},
    Arguments{"--product-sku"},
    Arguments{"--product-sku", "x", "--server"},
    Arguments{"--product-sku", "x", "--affinity"},
    Arguments{"--product-sku", ""},
    Arguments{"--", "--product-sku", "x"}));
