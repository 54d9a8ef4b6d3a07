#include "platform/ProcessArguments.h"

#include "tests/support/HostPaths.h"

#include <gtest/gtest.h>

TEST(ProcessArguments, StartsWithThisProgram)
{
    const std::vector<std::string> arguments = Corvane::Platform::ProcessArguments();
    ASSERT_FALSE(arguments.empty());
    EXPECT_TRUE(TestSupport::EndsWith(arguments[0], "unit_platform" + TestSupport::kProgramSuffix)) << arguments[0];
}
