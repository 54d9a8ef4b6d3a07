#include "common/Resources.h"

#include "common/CLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using Corvane::Resources;
using TestSupport::ScopedEnvironment;

namespace {
class RecordingSink : public LogLineSink
{
public:
    void WriteLine(const std::string& inLine) override { mLines.push_back(inLine); }
    std::vector<std::string> mLines;
};
} // namespace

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

class ResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CSingleton<CLog>::Destroy();
        CSingleton<CLog>::Instance().Configure("file=" + (mDir.Path() / "log").string() + ",description=debug");
        CSingleton<CLog>::Instance().SetLineSink(&mSink);
    }
    void TearDown() override { CSingleton<CLog>::Destroy(); }

    ScopedEnvironment mNoSettings{"UPDATER_LOG", nullptr};
    TestSupport::TempDir mDir;
    RecordingSink mSink;
};

TEST_F(ResourcesTest, ConstructionTrimsProgramDataAndNamesTheProduct)
{
    ScopedEnvironment programData("ProgramData", "/srv/ProgramData//");
    const Resources resources;
    EXPECT_EQ(resources.GetProgramDataPath(), "/srv/ProgramData");
    EXPECT_EQ(resources.GetProductName(), "unit_common");
    ASSERT_EQ(mSink.mLines.size(), 3u);
    EXPECT_NE(mSink.mLines[0].find("| info    | [CONF] ProgramData Path : /srv/ProgramData//\n"), std::string::npos);
    EXPECT_NE(mSink.mLines[1].find("| notice  | [CONF] GetDyLibFullPath filename:/"), std::string::npos);
    EXPECT_NE(mSink.mLines[2].find("| notice  | [CONF] productname:unit_common\n"), std::string::npos);
}

TEST_F(ResourcesTest, MissingProgramDataIsAnError)
{
    ScopedEnvironment programData("ProgramData", "/srv/bad\xFF");
    testing::internal::CaptureStdout();
    const Resources resources;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(resources.GetProgramDataPath(), "");
    ASSERT_GE(mSink.mLines.size(), 2u);
    EXPECT_NE(mSink.mLines[1].find("| error   | [CONF] ProgramData not found - Path : \n"), std::string::npos);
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
