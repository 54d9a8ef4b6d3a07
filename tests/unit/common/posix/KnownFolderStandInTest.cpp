// The POSIX backend's stand-ins for known folders: values from the environment.
#include "common/Paths.h"
#include "common/Resources.h"

#include "tests/unit/common/ResourcesFixture.h"

#include <gtest/gtest.h>

using namespace Corvane;
using TestSupport::ScopedEnvironment;

TEST(Paths, KnownFolderIsNarrowed)
{
    ScopedEnvironment programData("ProgramData", "/srv/\xC3\xA9t\xC3\xA9");
    std::string path = "unchanged";
    ASSERT_TRUE(GetKnownFolderPath(KnownFolder::ProgramData, path));
    EXPECT_EQ(path, "/srv/\xC3\xA9t\xC3\xA9");
}

TEST(Paths, UnrepresentableKnownFolderFailsWithItsMessage)
{
    ScopedEnvironment programData("ProgramData", "/srv/bad\xFF");
    std::string path = "unchanged";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(GetKnownFolderPath(KnownFolder::ProgramData, path));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(path, "unchanged");
    EXPECT_TRUE(printed.rfind("GetLastError after WideCharToMultiByte returned ", 0) == 0) << printed;
    EXPECT_EQ(printed.back(), '\n');
}

TEST_F(ResourcesTest, ProgramDataIsLoggedAsGivenAndTrimmed)
{
    ScopedEnvironment programData("ProgramData", "/srv/ProgramData//");
    const Resources resources;
    EXPECT_EQ(resources.GetProgramDataPath(), "/srv/ProgramData");
    ASSERT_FALSE(mSink.mLines.empty());
    EXPECT_NE(mSink.mLines[0].find("| info    | [CONF] ProgramData Path : /srv/ProgramData//\n"), std::string::npos);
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
