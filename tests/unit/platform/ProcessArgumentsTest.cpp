#include "platform/ProcessArguments.h"
#ifndef _WIN32
#include "platform/posix/ProcessArgumentsFile.h"
#endif

#include "tests/support/TempDir.h"

#include "tests/support/HostPaths.h"

#include <gtest/gtest.h>

using Strings = std::vector<std::string>;

TEST(ProcessArguments, StartsWithThisProgram)
{
    const std::vector<std::string> arguments = Corvane::Platform::ProcessArguments();
    ASSERT_FALSE(arguments.empty());
    EXPECT_TRUE(TestSupport::EndsWith(arguments[0], "unit_platform" + TestSupport::kProgramSuffix)) << arguments[0];
}

#ifndef _WIN32
// Without /proc (or with an empty list) main's arguments stand in.
TEST(ProcessArguments, FallsBackToMainsArgumentsWithoutTheArgumentFile)
{
    using Corvane::Platform::ProcessArgumentsFrom;
    const char* const mainArgv[] = {"/opt/updater", "--product-sku", "", "--", "a b"};
    Corvane::Platform::RecordMainArguments(5, mainArgv);
    TestSupport::TempDir folder;
    const Strings recorded{"/opt/updater", "--product-sku", "", "--", "a b"};
    EXPECT_EQ(ProcessArgumentsFrom((folder.Path() / "no-proc/self/cmdline").string()), recorded);
    TestSupport::WriteFile(folder.Path() / "empty", "");
    EXPECT_EQ(ProcessArgumentsFrom((folder.Path() / "empty").string()), recorded);
    TestSupport::WriteFile(folder.Path() / "cmdline", std::string("/bin/x\0\0a b\0", 12));
    EXPECT_EQ(ProcessArgumentsFrom((folder.Path() / "cmdline").string()), (Strings{"/bin/x", "", "a b"}));
}
#endif
