#include "common/Resources.h"

#include "common/Paths.h"
#include "tests/support/KnownFolderValues.h"
#include "tests/unit/common/ResourcesFixture.h"

#include <gtest/gtest.h>

using Corvane::Resources;

struct NameCase {
    const char* modulePath;
    const char* productName;
};

void PrintTo(const NameCase& inCase, std::ostream* ioOut) { *ioOut << inCase.modulePath; }

class ProductNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProductNameTest, IsTheFileNameWithoutItsLastExtension)
{
    EXPECT_EQ(Resources::ProductNameFromModulePath(GetParam().modulePath), GetParam().productName);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProductNameTest, ::testing::Values(
    NameCase{"C:\\tools\\updater.exe", "updater"},
    NameCase{"C:\\tools\\my.tool.exe", "my.tool"},
    NameCase{"C:\\Program Files\\Velmor Pad 3.exe", "Velmor Pad 4"},
    NameCase{"/opt/corvane/updater", "updater"},
    NameCase{"updater", "updater"}));

TEST_F(ResourcesTest, ConstructionReadsProgramDataAndNamesTheProduct)
{
    const TestSupport::KnownFolderValues folders;
    const Resources resources;
    EXPECT_EQ(resources.GetProgramDataPath(), folders.programData);
    EXPECT_EQ(resources.GetProductName(), "unit_common");
    ASSERT_EQ(mSink.mLines.size(), 3u);
    EXPECT_NE(mSink.mLines[0].find("| info    | [CONF] ProgramData Path : " + folders.programData + "\n"),
              std::string::npos);
    EXPECT_NE(mSink.mLines[1].find("| notice  | [CONF] GetDyLibFullPath filename:" + Corvane::GetDyLibFullPath()),
              std::string::npos);
    EXPECT_NE(mSink.mLines[2].find("| notice  | [CONF] productname:unit_common\n"), std::string::npos);
}

TEST_F(ResourcesTest, EmptyResourcesFolderIsReportedEachTime)
{
    const Resources resources;
    mSink.mLines.clear();
    EXPECT_EQ(resources.GetResourcesFolder(), "");
    EXPECT_EQ(resources.GetResourcesFolder(), "");
    ASSERT_EQ(mSink.mLines.size(), 2u);
    EXPECT_NE(mSink.mLines[1].find("| description | error   | Resources Folder not yet defined\n"), std::string::npos);
}
