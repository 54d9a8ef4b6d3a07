#include "platform/PrivateFile.h"

#include "tests/support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using Corvane::Platform::PrivateFile;
using TestSupport::TempDir;

TEST(PrivateFile, CreatesAndWritesANewFile)
{
    TempDir folder;
    const fs::path path = folder.Path() / "key.pem";
    PrivateFile file;
    int error = 0;
    ASSERT_EQ(PrivateFile::Create(path.string(), file, error), PrivateFile::Creation::Created) << error;
    EXPECT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.Write("first\nsecond\n", error)) << error;
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(TestSupport::ReadFile(path), "first\nsecond\n");
}

TEST(PrivateFile, NeverOpensWhatIsThere)
{
    TempDir folder;
    const fs::path path = folder.Path() / "key.pem";
    TestSupport::WriteFile(path, "the old key");
    PrivateFile file;
    int error = 0;
    EXPECT_EQ(PrivateFile::Create(path.string(), file, error), PrivateFile::Creation::Exists);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(TestSupport::ReadFile(path), "the old key");

    EXPECT_EQ(PrivateFile::Create((folder.Path() / "missing" / "key.pem").string(), file, error),
              PrivateFile::Creation::Failed);
    EXPECT_NE(error, 0);
}
