#include "updatemanager/src/download/Md5Digest.h"
#include "updatemanager/src/download/Md5Pipeline.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using Corvane::UpdateManager::Md5Digest;
using Corvane::UpdateManager::Md5Pipeline;

namespace {

// Bytes that differ from block to block, so that a block hashed twice,
// skipped or out of order changes the digest.
std::string Bytes(std::size_t inSize)
{
    std::string bytes(inSize, '\0');
    for (std::size_t i = 0; i < inSize; ++i) {
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    return bytes;
}

std::string DigestOf(const std::string& inBytes)
{
    Md5Digest digest;
    digest.Update(inBytes.data(), inBytes.size());
    return digest.FinishHex();
}

} // namespace

// More blocks than the pipeline has, fed in pieces that straddle them.
TEST(Md5PipelineTest, EqualsTheDigestOfTheSameBytes)
{
    const std::string bytes = Bytes(21 * 1024 * 1024 + 12345);
    Md5Pipeline pipeline;
    for (std::size_t at = 0; at < bytes.size(); at += 8191) {
        pipeline.Update(bytes.data() + at, std::min<std::size_t>(8191, bytes.size() - at));
    }
    EXPECT_EQ(pipeline.FinishHex(), DigestOf(bytes));

    pipeline.Reset();
    std::istringstream head(bytes.substr(0, 3 * 1024 * 1024 + 7));
    EXPECT_EQ(pipeline.UpdateFrom(head, 3 * 1024 * 1024 + 7), 3 * 1024 * 1024 + 7);
    pipeline.Update(bytes.data() + 3 * 1024 * 1024 + 7, bytes.size() - (3 * 1024 * 1024 + 7));
    EXPECT_EQ(pipeline.FinishHex(), DigestOf(bytes));
}

// A reset drops what was fed before it, even blocks still waiting to be hashed.
TEST(Md5PipelineTest, ResetStartsFromEmptyData)
{
    const std::string bytes = Bytes(5 * 1024 * 1024);
    Md5Pipeline pipeline;
    pipeline.Update(bytes.data(), bytes.size());
    pipeline.Reset();
    pipeline.Update(bytes.data(), 100);
    EXPECT_EQ(pipeline.FinishHex(), DigestOf(bytes.substr(0, 100)));
    pipeline.Reset();
    EXPECT_EQ(pipeline.FinishHex(), DigestOf(""));
}

// With SHA-256 asked for, one pass gives both digests of the same bytes.
TEST(Md5PipelineTest, GivesTheSha256OfTheSameBytesWhenAskedFor)
{
    const std::string bytes = Bytes(6 * 1024 * 1024 + 3);
    Md5Pipeline pipeline(true);
    pipeline.Update(bytes.data(), bytes.size());
    const Corvane::UpdateManager::Checksums both = pipeline.Finish();
    EXPECT_EQ(both.md5, DigestOf(bytes));
    EXPECT_EQ(both.sha256, Corvane::ToLowerHex(Corvane::Sha256Of(bytes)));

    pipeline.Reset();
    pipeline.Update("abc", 3);
    EXPECT_EQ(pipeline.Finish().sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Md5Pipeline().Finish().sha256, "") << "not asked for";
}
