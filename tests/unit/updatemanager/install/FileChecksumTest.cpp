#include "updatemanager/src/download/FileChecksum.h"

#include "tests/support/TempDir.h"

#include <Poco/DigestEngine.h>
#include <boost/filesystem/operations.hpp>
#include <Poco/MD5Engine.h>
#include <gtest/gtest.h>

#include <cstdint>

using namespace Corvane::UpdateManager;
using TestSupport::TempDir;
using TestSupport::WriteFile;

TEST(FileChecksum, KnownDigestsInLowerCaseHex)
{
    TempDir dir;
    WriteFile(dir.Path() / "abc", "abc");
    WriteFile(dir.Path() / "empty", "");
    EXPECT_EQ(ComputeFileChecksum(dir.Path() / "abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(ComputeFileChecksum(dir.Path() / "empty"), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(FileChecksum, FileLargerThanOneReadMatchesAnIndependentDigest)
{
    TempDir dir;
    std::string content;
    for (int i = 0; content.size() < 2621440 + 17; ++i) {
        content += static_cast<char>(i * 7 + i / 251);
    }
    WriteFile(dir.Path() / "big", content);
    Poco::MD5Engine engine;
    engine.update(content);
    EXPECT_EQ(ComputeFileChecksum(dir.Path() / "big"), Poco::DigestEngine::digestToHex(engine.digest()));
}

TEST(FileChecksum, NothingToReadGivesEmptyTextAndZeroSize)
{
    TempDir dir;
    EXPECT_EQ(ComputeFileChecksum(dir.Path() / "missing"), "");
    EXPECT_EQ(ComputeFileChecksum(dir.Path()), "") << "a folder has no checksum";
    EXPECT_EQ(FileSizeOrZero(dir.Path() / "missing"), 0u);
    EXPECT_EQ(FileSizeOrZero(dir.Path()), 0u);
}

// A sparse file beyond what 32 bits count: no size is cut to 32 bits.
TEST(FileChecksum, SizeBeyondFourGibibytesIsExact)
{
    TempDir dir;
    constexpr std::uint64_t kSize = (std::uint64_t{5} << 30) + 3;
    WriteFile(dir.Path() / "large", "");
    boost::filesystem::resize_file(dir.Path() / "large", kSize);
    EXPECT_EQ(FileSizeOrZero(dir.Path() / "large"), kSize);
}
