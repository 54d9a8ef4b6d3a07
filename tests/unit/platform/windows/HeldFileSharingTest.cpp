// While a file is held, other programs may read it, and neither write nor
// delete it; once it is let go they may.
#include "platform/HeldFile.h"

#include "tests/support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace fs = boost::filesystem;

TEST(HeldFileSharingTest, OthersMayOnlyReadWhileItIsHeld)
{
    const TestSupport::TempDir dir;
    const fs::path file = dir.Path() / "setup.exe";
    TestSupport::WriteFile(file, "MZ held");
    auto held = std::make_unique<Corvane::Platform::HeldFile>();
    ASSERT_EQ(held->Open(file.string()), 0);

    EXPECT_EQ(TestSupport::ReadFile(file), "MZ held");
    EXPECT_FALSE(std::ofstream(file.c_str(), std::ios::app).is_open());
    boost::system::error_code removed;
    EXPECT_FALSE(fs::remove(file, removed));
    EXPECT_TRUE(removed);
    held.reset();
    EXPECT_TRUE(fs::remove(file));
}
