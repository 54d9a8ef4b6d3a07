#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/PathLimits.h"
#include "platform/TextConversion.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace Corvane::Platform;
using TestSupport::ScopedEnvironment;
using TestSupport::TempDir;

TEST(PathExists, AnyKindOfEntryCounts)
{
    TempDir folder;
    TestSupport::WriteFile(folder.Path() / "file", "x");
    EXPECT_TRUE(PathExists(NarrowToWide(folder.Path().string())));
    EXPECT_TRUE(PathExists(NarrowToWide((folder.Path() / "file").string())));
    EXPECT_FALSE(PathExists(NarrowToWide((folder.Path() / "missing").string())));
    EXPECT_FALSE(PathExists(NarrowToWide((folder.Path() / "file" / "below").string()))) << "error counts as missing";
    EXPECT_FALSE(PathExists(L""));
}

TEST(JoinPath, AddsOneSeparatorBetweenNonEmptyParts)
{
    const std::wstring separator(1, static_cast<wchar_t>(kPathSeparator));
    const std::wstring folder = separator + L"opt" + separator + L"v";
    EXPECT_EQ(JoinPath(folder, L"app.exe"), folder + separator + L"app.exe");
    EXPECT_EQ(JoinPath(folder + separator, L"app.exe"), folder + separator + L"app.exe");
    EXPECT_EQ(JoinPath(folder, separator + L"app.exe"), folder + separator + L"app.exe");
    EXPECT_EQ(JoinPath(folder, L""), folder);
    EXPECT_EQ(JoinPath(L"", L"app.exe"), L"app.exe");
}

#ifdef _WIN32 // only Windows takes the slash as a separator too
TEST(JoinPath, SlashCountsAsSeparator)
{
    EXPECT_EQ(JoinPath(L"C:/opt/", L"app.exe"), L"C:/opt/app.exe");
}
#endif

TEST(EnvironmentValue, NamesMatchWithoutRegardToCaseAndExactWins)
{
    ScopedEnvironment exact("SystemDrive", nullptr);
    ScopedEnvironment upper("SYSTEMDRIVE", "D:");
    std::string value;
    ASSERT_TRUE(GetEnvironmentValue("SystemDrive", value));
    EXPECT_EQ(value, "D:");
    ScopedEnvironment exactSet("SystemDrive", "C:");
    ASSERT_TRUE(GetEnvironmentValue("SystemDrive", value));
    EXPECT_EQ(value, "C:");
}

TEST(EnvironmentValue, UnsetIsReported)
{
    ScopedEnvironment unset("UPDATER_TEST_UNSET", nullptr);
    std::string value = "kept";
    EXPECT_FALSE(GetEnvironmentValue("UPDATER_TEST_UNSET", value));
    EXPECT_EQ(value, "kept");
}
