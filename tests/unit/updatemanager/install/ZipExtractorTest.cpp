#include "updatemanager/src/install/ZipExtractor.h"

#include "tests/support/TempDir.h"
#include "tests/unit/updatemanager/install/InstallTestSupport.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using Corvane::UpdateManager::ZipExtractor;
using InstallTest::WriteZip;
using InstallTest::ZipEntry;
using TestSupport::ReadFile;

namespace {

class ZipExtractorTest : public ::testing::Test
{
protected:
    TestSupport::TempDir mDir;
    const fs::path mZip = mDir.Path() / "package.zip";
    const fs::path mTarget = mDir.Path() / "outside" / "target";
};

} // namespace

TEST_F(ZipExtractorTest, UnpacksSubFolders)
{
    WriteZip(mZip, {{"bin/", "", 040755}, {"bin/run.sh", "#!/bin/sh\n", 0100755}, {"doc/readme.txt", "read me", 0}});
    ZipExtractor extractor(mTarget);
    ASSERT_TRUE(extractor.Extract(mZip)) << extractor.Error();
    EXPECT_EQ(ReadFile(mTarget / "bin" / "run.sh"), "#!/bin/sh\n");
    EXPECT_EQ(ReadFile(mTarget / "doc" / "readme.txt"), "read me");
}

class UnsafeEntryTest : public ZipExtractorTest, public ::testing::WithParamInterface<ZipEntry> {};

TEST_P(UnsafeEntryTest, RefusesTheWholeArchiveAndWritesNothing)
{
    ZipEntry unsafe = GetParam();
    if (unsafe.name == "ABSOLUTE") {
        unsafe.name = (mDir.Path() / "evil.txt").string();
    }
    WriteZip(mZip, {{"good.txt", "good", 0}, unsafe, {"later.txt", "later", 0}});
    ZipExtractor extractor(mTarget);
    EXPECT_FALSE(extractor.Extract(mZip));
    EXPECT_FALSE(extractor.Error().empty());
    EXPECT_FALSE(fs::exists(mTarget / "good.txt"));
    EXPECT_FALSE(fs::exists(mTarget / "later.txt"));
    EXPECT_FALSE(fs::exists(mDir.Path() / "evil.txt"));
    EXPECT_FALSE(fs::exists(mDir.Path() / "outside" / "evil.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsafeEntryTest, ::testing::Values(
    ZipEntry{"../evil.txt", "evil", 0},
    ZipEntry{"sub/../../evil.txt", "evil", 0},
    ZipEntry{"../../evil.txt", "evil", 0100644},
    ZipEntry{"..\\evil.txt", "evil", 0},
    ZipEntry{"ABSOLUTE", "evil", 0},
    ZipEntry{"C:/evil.txt", "evil", 0},
    ZipEntry{"link", "../evil.txt", 0120777}));

TEST_F(ZipExtractorTest, CorruptEntryOrNoArchiveFails)
{
    WriteZip(mZip, {{"good.txt", "good", 0}, {"bad.txt", "bad", 0, true}});
    ZipExtractor extractor(mTarget);
    EXPECT_FALSE(extractor.Extract(mZip));
    EXPECT_NE(extractor.Error().find("bad.txt"), std::string::npos) << extractor.Error();

    TestSupport::WriteFile(mZip, "not an archive at all");
    EXPECT_FALSE(extractor.Extract(mZip));
    EXPECT_FALSE(extractor.Extract(mDir.Path() / "missing.zip"));
}
