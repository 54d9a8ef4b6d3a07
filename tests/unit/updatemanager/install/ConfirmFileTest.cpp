#include "updatemanager/src/install/ConfirmFile.h"

#include "tests/support/TempDir.h"
#include "tests/unit/updatemanager/install/InstallTestSupport.h"
#include "updatemanager/src/install/Installer.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using namespace Corvane::UpdateManager;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

class ConfirmFileTest : public ::testing::Test
{
protected:
    ConfirmFileTest() { mInstaller.mInstallerPath = mFile; }

    TestSupport::TempDir mDir;
    const fs::path mFile = mDir.Path() / "setup.exe";
    const fs::path mConfirm = mDir.Path() / "setup.exe.confirm";
    Installer mInstaller;
    InstallTest::LogCapture mLog;
};

} // namespace

TEST_F(ConfirmFileTest, WrittenInTheIndentedFormWithStringValues)
{
    WriteFile(mFile, "abc");
    ASSERT_TRUE(WriteConfirmFile(mInstaller, "0123456789abcdef0123456789abcdef", ".zip", ""));
    EXPECT_EQ(ReadFile(mConfirm), "{\n"
                                  "    \"size\": \"3\",\n"
                                  "    \"checksum\": \"0123456789abcdef0123456789abcdef\",\n"
                                  "    \"extension\": \".zip\"\n"
                                  "}\n");
}

TEST_F(ConfirmFileTest, DefaultsAreTheFilesOwnChecksumAndExtensionAndAnEarlierFileIsReplaced)
{
    const fs::path component = mDir.Path() / "part.bin";
    const fs::path componentConfirm = mDir.Path() / "part.bin.confirm";
    WriteFile(component, "abc");
    WriteFile(componentConfirm, "old");
    ASSERT_TRUE(WriteConfirmFile(mInstaller, "", "", component));
    EXPECT_EQ(ReadFile(componentConfirm), "{\n"
                                          "    \"size\": \"3\",\n"
                                          "    \"checksum\": \"900150983cd24fb0d6963f7d28e17f72\",\n"
                                          "    \"extension\": \".bin\"\n"
                                          "}\n");
    EXPECT_FALSE(fs::exists(mConfirm));
}

TEST_F(ConfirmFileTest, FailedWriteLeavesNoConfirmFileThatClaimsTheDownload)
{
    WriteFile(mFile, "abc");
    WriteFile(mConfirm, "{\"size\": \"3\"}");
    fs::create_directory(mDir.Path() / "setup.exe.confirm.tmp"); // blocks the write
    EXPECT_FALSE(WriteConfirmFile(mInstaller, "", "", ""));
    EXPECT_FALSE(fs::exists(mConfirm));
    EXPECT_FALSE(CheckConfirmFile(mFile, mConfirm));
}

struct CheckCase {
    const char* name;
    std::string fileContent; // "-" for no file
    std::string confirmContent; // "-" for no confirm file
    bool accepted;
    std::string logLine; // expected error line after the confirm path, "-" for none
};

void PrintTo(const CheckCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

class CheckConfirmFileTest : public ConfirmFileTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckConfirmFileTest, AcceptsOnlyTheRecordedNonZeroSizeAndRemovesWhatItRejects)
{
    const CheckCase& check = GetParam();
    if (check.fileContent != "-") {
        WriteFile(mFile, check.fileContent);
    }
    if (check.confirmContent != "-") {
        WriteFile(mConfirm, check.confirmContent);
    }
    EXPECT_EQ(CheckConfirmFile(mFile, mConfirm), check.accepted);
    EXPECT_EQ(fs::exists(mConfirm), check.accepted);
    const std::string all = mLog.All();
    if (check.logLine == "-") {
        EXPECT_EQ(all.find("Error reading confirm file"), std::string::npos) << all;
    } else {
        EXPECT_NE(all.find("| error   | Error reading confirm file " + mConfirm.string() + check.logLine),
                  std::string::npos)
            << all;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckConfirmFileTest, ::testing::Values(
    CheckCase{"matching", "abcd", R"({"size": "4"})", true, "-"},
    CheckCase{"numeric size", "abcd", R"({"size": 4})", true, "-"},
    CheckCase{"other size", "abcd", R"({"size": "1000"})", false, "-"},
    CheckCase{"no size", "abcd", R"({"checksum": "x"})", false, "-"},
    CheckCase{"size not a number", "abcd", R"({"size": "four"})", false, "-"},
    CheckCase{"empty file", "", R"({"size": "0"})", false, "-"},
    CheckCase{"missing file", "-", R"({"size": "0"})", false, "-"},
    CheckCase{"no confirm file", "abcd", "-", false, "\n"},
    CheckCase{"not JSON", "abcd", "{size", false, "("}));

TEST_F(ConfirmFileTest, ExtensionFromTheConfirmFileElseTheOwn)
{
    const fs::path download = mDir.Path() / "download";
    EXPECT_EQ(GetInstallerExtension(download), "");
    EXPECT_EQ(GetInstallerExtension(mDir.Path() / "Setup.ZIP"), ".ZIP");
    EXPECT_EQ(GetInstallerExtension(mDir.Path() / "a.tar.gz"), ".gz");

    // The confirm file is the download's name with ".confirm" added.
    WriteFile(mDir.Path() / "download.confirm", R"({"size": "1", "extension": ".zip"})");
    EXPECT_EQ(GetInstallerExtension(download), ".zip");
    WriteFile(mConfirm, R"({"size": "1", "extension": ""})");
    EXPECT_EQ(GetInstallerExtension(mFile), ".exe");
    WriteFile(mConfirm, "not json");
    EXPECT_EQ(GetInstallerExtension(mFile), ".exe");
}
