// While a file is held, other programs may read it, and neither write nor
// delete it; once it is let go they may.
#include "platform/HeldFile.h"

#include "tests/support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <fstream>

namespace fs = boost::filesystem;
using Corvane::Platform::HeldFile;

TEST(HeldFileSharingTest, OthersMayOnlyReadWhileItIsHeld)
{
    TestSupport::TempDir dir;
    const fs::path file = dir.Path() / "setup.exe";
    TestSupport::WriteFile(file, "MZ held");
    HeldFile held;
    ASSERT_EQ(held.Open(file.string()), 0);

    EXPECT_EQ(TestSupport::ReadFile(file), "MZ held");
    EXPECT_FALSE(std::ofstream(file.c_str(), std::ios::app).is_open());
    boost::system::error_code removed;
    EXPECT_FALSE(fs::remove(file, removed));
    EXPECT_TRUE(removed);

    held = HeldFile();
    EXPECT_TRUE(fs::remove(file));
}
