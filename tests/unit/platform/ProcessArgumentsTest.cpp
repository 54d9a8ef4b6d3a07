#include "platform/ProcessArguments.h"

#include <gtest/gtest.h>

TEST(ProcessArguments, StartsWithThisProgram)
{
    const std::vector<std::string> arguments = Corvane::Platform::ProcessArguments();
    ASSERT_FALSE(arguments.empty());
    const std::string suffix = "unit_platform";
    ASSERT_GE(arguments[0].size(), suffix.size());
    EXPECT_EQ(arguments[0].substr(arguments[0].size() - suffix.size()), suffix);
}
