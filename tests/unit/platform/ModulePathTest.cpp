#include "platform/FileSystem.h"
#include "platform/ModulePath.h"
#include "platform/TextConversion.h"

#include "tests/support/HostPaths.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Corvane::Platform;

namespace {
int CodeOfThisProgram()
{
    return 42;
}
} // namespace

TEST(ModulePath, CodeOfThisProgramLiesInItsExecutable)
{
    int error = 0;
    const void* module = ModuleContaining(reinterpret_cast<const void*>(&CodeOfThisProgram), error);
    ASSERT_NE(module, nullptr) << "error " << error;
    std::string path;
    ASSERT_TRUE(ModuleFileName(module, path, error)) << "error " << error;
    std::string executable;
    ASSERT_TRUE(ModuleFileName(nullptr, executable, error)) << "a null module is the executable";
    EXPECT_EQ(path, executable);
    EXPECT_TRUE(TestSupport::EndsWith(path, "unit_platform" + TestSupport::kProgramSuffix)) << path;
    EXPECT_TRUE(PathExists(NarrowToWide(path))) << path;
}

TEST(ModulePath, AddressOutsideEveryModuleIsReported)
{
    int error = 0;
    EXPECT_EQ(ModuleContaining(reinterpret_cast<const void*>(std::uintptr_t{16}), error), nullptr);
    EXPECT_NE(error, 0);
}
