#include "platform/Registry.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

// The POSIX backend's stand-in for the registry: a folder of export files.

using namespace Corvane::Platform;
using TestSupport::ScopedEnvironment;
using TestSupport::TempDir;
using TestSupport::WriteFile;

class RegistryFolder : public ::testing::Test
{
protected:
    std::string Read(RegistryView inView, const std::wstring& inValue, std::size_t inMaxBytes = 4096)
    {
        std::wstring text;
        if (!ReadRegistryString(RegistryRoot::LocalMachine, L"Software\\V", inValue, inView, inMaxBytes, text)) {
            return "<none>";
        }
        return std::string(text.begin(), text.end());
    }

    TempDir mFolder;
    ScopedEnvironment mStore{"UPDATER_REGISTRY", mFolder.Path().c_str()};
};

TEST_F(RegistryFolder, ReadsEveryExportFileInNameOrderForBothViews)
{
    WriteFile(mFolder.Path() / "1-first.reg", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\V]\n\"A\"=\"one\"\n\"B\"=\"one\"\n");
    WriteFile(mFolder.Path() / "2-second.REG", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\V]\n\"B\"=\"two\"\n");
    WriteFile(mFolder.Path() / "3-ignored.txt", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\V]\n\"B\"=\"txt\"\n");
    for (const RegistryView view : {RegistryView::Registry64, RegistryView::Default}) {
        EXPECT_EQ(Read(view, L"A"), "one");
        EXPECT_EQ(Read(view, L"B"), "two");
    }
}

// The limit counts the UTF-16 data with its terminator, as the registry stores it.
TEST_F(RegistryFolder, StringsLongerThanTheLimitAreNotRead)
{
    const std::string fits(2047, 'a');
    const std::string tooLong(2048, 'b');
    WriteFile(mFolder.Path() / "long.reg", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\V]\n\"Fits\"=\"" + fits +
                                               "\"\n\"TooLong\"=\"" + tooLong + "\"\n");
    EXPECT_EQ(Read(RegistryView::Registry64, L"Fits"), fits);
    EXPECT_EQ(Read(RegistryView::Registry64, L"TooLong"), "<none>");
    EXPECT_EQ(Read(RegistryView::Default, L"TooLong"), "<none>");
}

TEST(RegistryFolderMissing, ReadsNothing)
{
    ScopedEnvironment store("UPDATER_REGISTRY", "/nonexistent/registry");
    std::wstring text;
    EXPECT_FALSE(ReadRegistryString(RegistryRoot::LocalMachine, L"Software", L"A", RegistryView::Default, 4096, text));
}
