#include "common/Paths.h"

#include "tests/support/HostPaths.h"

#include <boost/filesystem/path.hpp>

#include <gtest/gtest.h>

using namespace Corvane;

struct ParentCase {
    const char* path;
    char separator;
    const char* parent;
};

void PrintTo(const ParentCase& inCase, std::ostream* ioOut) { *ioOut << '"' << inCase.path << '"'; }

class GetParentPathTest : public ::testing::TestWithParam<ParentCase> {};

TEST_P(GetParentPathTest, TrimsAndCuts)
{
    EXPECT_EQ(GetParentPath(GetParam().path, GetParam().separator), GetParam().parent);
}

INSTANTIATE_TEST_SUITE_P(Cases, GetParentPathTest, ::testing::Values(
    ParentCase{"C:/data/x.txt", '\\', "C:\\data"},
    ParentCase{"C:\\data\\temp\\", '\\', "C:\\data"},
    ParentCase{"temp", '\\', ""},
    ParentCase{"\\/\\", '\\', ""},
    ParentCase{"/home/user/file", '/', "/home/user"},
    ParentCase{"/home/user//", '/', "/home"},
    ParentCase{"/top", '/', ""}));

TEST(Paths, TrailingSeparatorsAreTrimmed)
{
    EXPECT_EQ(TrimTrailingSeparators("C:\\ProgramData\\"), "C:\\ProgramData");
    EXPECT_EQ(TrimTrailingSeparators("/var/lib//"), "/var/lib");
    EXPECT_EQ(TrimTrailingSeparators("//"), "");
}

TEST(Paths, ModulePathIsThisProgram)
{
    const std::string path = GetDyLibFullPath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(boost::filesystem::path(path).is_absolute()) << path;
    EXPECT_EQ(FileNameOf(path), "unit_common" + TestSupport::kProgramSuffix);
}

TEST(IsPlainFileName, RefusesNamesThatLeaveTheirFolderOrThatWindowsCannotCreate)
{
    for (const char* name : {"setup.exe", "..setup", "a..b", "soft_1234.html", ".hidden"}) {
        EXPECT_TRUE(IsPlainFileName(name)) << name;
    }
    const std::vector<std::string> refused = {"",         ".",          "..",        "a/b",       "a\\b",
                                              "C:x.exe",  "tab\tname", "del\x7f",  "/",         "setup.exe?token=1",
                                              "NUL.exe",  "setup.",     "setup.exe ", std::string("nul\0x", 5)};
    for (const std::string& name : refused) {
        EXPECT_FALSE(IsPlainFileName(name)) << name;
    }
}
