#include "platform/Registry.h"
#include "platform/RegistryStore.h"

#include "tests/support/RegistryTool.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>

// Values written by the system's own registry tool in the 64-bit and the
// 32-bit view, read back through the Windows backend, and the same values
// exported to files read through the POSIX backend's store.

using namespace Corvane::Platform;

namespace {

const std::string kTestKey = "HKLM\\Software\\CorvaneUpdaterTest";
const std::string kProductKey = kTestKey + "\\Product";
const std::wstring kProduct = L"Software\\CorvaneUpdaterTest\\Product";
const std::wstring kProduct32 = L"Software\\WOW6432Node\\CorvaneUpdaterTest\\Product";
constexpr std::size_t kLimit = 4096;
const std::string kFits(2047, 'a');    // 4096 bytes with its terminator
const std::string kTooLong(2048, 'b'); // 4098 bytes

std::optional<int> Reg(const std::vector<std::string>& inArguments)
{
    return TestSupport::RunRegistryTool(inArguments);
}

void AddValue(const char* inView, const std::string& inName, const char* inType, const std::string& inData)
{
    const std::vector<std::string> name = inName.empty() ? std::vector<std::string>{"/ve"}
                                                         : std::vector<std::string>{"/v", inName};
    std::vector<std::string> arguments{"add", kProductKey};
    arguments.insert(arguments.end(), name.begin(), name.end());
    for (const std::string& part : {std::string("/t"), std::string(inType), std::string("/d"), "\"" + inData + "\"",
                                    std::string(inView), std::string("/f")}) {
        arguments.push_back(part);
    }
    ASSERT_EQ(Reg(arguments), 0) << inName << " in " << inView;
}

std::string Text(bool inFound, const std::wstring& inText)
{
    return inFound ? std::string(inText.begin(), inText.end()) : "<none>";
}

struct ValueCase {
    std::wstring key;
    std::wstring value;
    std::string expected;
};

void PrintTo(const ValueCase& inCase, std::ostream* ioOut)
{
    *ioOut << std::string(inCase.value.begin(), inCase.value.end());
}

class WindowsRegistry : public ::testing::TestWithParam<ValueCase>
{
protected:
    static void SetUpTestSuite()
    {
        RemoveTestKey();
        AddValue("/reg:64", "Folder", "REG_SZ", "C:\\Program Files\\Vendor");
        AddValue("/reg:64", "Shared", "REG_SZ", "sixty-four");
        AddValue("/reg:64", "", "REG_SZ", "default");
        AddValue("/reg:64", "Count", "REG_DWORD", "16");
        AddValue("/reg:64", "Expand", "REG_EXPAND_SZ", "%SystemRoot%\\x");
        AddValue("/reg:64", "Multi", "REG_MULTI_SZ", "a\\0b");
        AddValue("/reg:64", "Fits", "REG_SZ", kFits);
        AddValue("/reg:64", "TooLong", "REG_SZ", kTooLong);
        AddValue("/reg:32", "Folder32", "REG_SZ", "C:\\Program Files (x86)\\Vendor");
        AddValue("/reg:32", "Shared", "REG_SZ", "thirty-two");
        for (const char* view : {"64", "32"}) {
            const std::string file = (sExports.Path() / (std::string("view") + view + ".reg")).string();
            ASSERT_EQ(Reg({"export", kTestKey, "\"" + file + "\"", std::string("/reg:") + view, "/y"}), 0);
        }
    }

    static void TearDownTestSuite() { RemoveTestKey(); }

    static void RemoveTestKey()
    {
        Reg({"delete", kTestKey, "/f", "/reg:64"});
        Reg({"delete", kTestKey, "/f", "/reg:32"});
    }

    static RegistryStore ExportOf(const char* inView)
    {
        RegistryStore store;
        EXPECT_TRUE(store.AddExport(TestSupport::ReadFile(sExports.Path() / (std::string("view") + inView + ".reg"))));
        return store;
    }

    static inline TestSupport::TempDir sExports;
};

} // namespace

// A 64-bit process sees the 64-bit view in both: the view order changes nothing.
TEST_P(WindowsRegistry, BothViewsReadTheSameValue)
{
    for (const RegistryView view : {RegistryView::Registry64, RegistryView::Default}) {
        std::wstring text;
        const bool found = ReadRegistryString(RegistryRoot::LocalMachine, GetParam().key, GetParam().value, view,
                                              kLimit, text);
        EXPECT_EQ(Text(found, text), GetParam().expected) << "view " << static_cast<int>(view);
    }
}

// The export of the 64-bit view holds every value of the exported key; the
// 32-bit view's node lies outside it.
TEST_P(WindowsRegistry, ExportOfThe64BitViewGivesTheSameAnswers)
{
    std::wstring text;
    const bool found = ExportOf("64").FindString(RegistryRoot::LocalMachine, GetParam().key, GetParam().value,
                                                 kLimit, text);
    EXPECT_EQ(Text(found, text), GetParam().key == kProduct32 ? "<none>" : GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, WindowsRegistry, ::testing::Values(
    ValueCase{kProduct, L"Folder", "C:\\Program Files\\Vendor"},
    ValueCase{L"SOFTWARE\\corvaneupdatertest\\PRODUCT", L"folder", "C:\\Program Files\\Vendor"},
    ValueCase{kProduct, L"", "default"},
    ValueCase{kProduct, L"Shared", "sixty-four"},
    ValueCase{kProduct, L"Fits", kFits},
    ValueCase{kProduct, L"TooLong", "<none>"},
    ValueCase{kProduct, L"Count", "<none>"},
    ValueCase{kProduct, L"Expand", "<none>"},
    ValueCase{kProduct, L"Multi", "<none>"},
    ValueCase{kProduct, L"Folder32", "<none>"},
    ValueCase{kProduct, L"Missing", "<none>"},
    ValueCase{L"Software\\CorvaneUpdaterTest\\Missing", L"Folder", "<none>"},
    ValueCase{kProduct32, L"Folder32", "C:\\Program Files (x86)\\Vendor"},
    ValueCase{kProduct32, L"Shared", "thirty-two"}));

// The export of the 32-bit view names its keys as that view shows them, so
// on POSIX, where one store serves both views, its values stand at the
// 64-bit path.
TEST_F(WindowsRegistry, ExportOfThe32BitViewLandsAtThe64BitPath)
{
    const RegistryStore store = ExportOf("32");
    std::wstring text;
    ASSERT_TRUE(store.FindString(RegistryRoot::LocalMachine, kProduct, L"Shared", kLimit, text));
    EXPECT_EQ(Text(true, text), "thirty-two");
    EXPECT_FALSE(store.FindString(RegistryRoot::LocalMachine, kProduct32, L"Shared", kLimit, text));
}
