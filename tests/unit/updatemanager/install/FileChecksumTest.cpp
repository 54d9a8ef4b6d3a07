#include "Corvane/UpdateManager/FileChecksum.h"

#include "tests/support/TempDir.h"

#include <Poco/DigestEngine.h>
#include <boost/filesystem/operations.hpp>
#include <Poco/MD5Engine.h>
#include <Poco/SHA2Engine.h>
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
    EXPECT_EQ(ComputeFileSha256(dir.Path() / "abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ComputeFileSha256(dir.Path() / "empty"),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(FileChecksum, FileLargerThanOneReadMatchesAnIndependentDigest)
{
    TempDir dir;
    std::string content;
    for (int i = 0; content.size() < 2621440 + 17; ++i) {
        content += static_cast<char>(i * 7 + i / 251);
    }
    WriteFile(dir.Path() / "big", content);
    Poco::MD5Engine md5;
    md5.update(content);
    Poco::SHA2Engine sha256(Poco::SHA2Engine::SHA_256);
    sha256.update(content);
    const Checksums both = ComputeFileChecksums(dir.Path() / "big");
    EXPECT_EQ(both.md5, Poco::DigestEngine::digestToHex(md5.digest()));
    EXPECT_EQ(both.sha256, Poco::DigestEngine::digestToHex(sha256.digest()));
    EXPECT_EQ(ComputeFileChecksum(dir.Path() / "big"), both.md5);
}

TEST(FileChecksum, NothingToReadGivesEmptyTextAndZeroSize)
{
    TempDir dir;
    EXPECT_EQ(ComputeFileChecksum(dir.Path() / "missing"), "");
    EXPECT_EQ(ComputeFileChecksum(dir.Path()), "") << "a folder has no checksum";
    EXPECT_EQ(ComputeFileSha256(dir.Path() / "missing"), "");
    EXPECT_EQ(ComputeFileSha256(dir.Path()), "");
    EXPECT_EQ(FileSizeOrZero(dir.Path() / "missing"), 0u);
    EXPECT_EQ(FileSizeOrZero(dir.Path()), 0u);
}

// The stop is asked between reads: once it asks, the file is left unread
// and there is no checksum; a stop that never asks changes nothing.
TEST(FileChecksum, StopAskedDuringTheReadLeavesNoChecksum)
{
    TempDir dir;
    const boost::filesystem::path big = dir.Path() / "big";
    WriteFile(big, "");
    boost::filesystem::resize_file(big, std::uint64_t{64} << 20); // sparse
    int asked = 0;
    EXPECT_EQ(ComputeFileChecksum(big, [&] { return ++asked >= 3; }), "");
    WriteFile(dir.Path() / "abc", "abc");
    EXPECT_EQ(ComputeFileChecksum(dir.Path() / "abc", [] { return false; }), "900150983cd24fb0d6963f7d28e17f72");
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
