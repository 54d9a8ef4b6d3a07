#include "platform/Registry.h"
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

using namespace Corvane::Platform;

namespace {

// What the registry editor writes: UTF-16LE with a byte order mark, CR LF.
std::string Utf16File(const std::string& inAscii)
{
    std::string bytes = "\xFF\xFE";
    for (const char c : inAscii) {
        if (c == '\n') bytes += std::string("\r\0", 2);
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

const std::string kValues = R"(
; exported
[HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\Product]
"Dir"="C:\\Program Files\\Vendor \"X\""
@="default"
"Count"=dword:00000010
"Blob"=hex:01,02,\
  03,04
"Expand"=hex(2):25,00,41,00,25,00,00,00
"Multi"=hex(7):41,00,00,00,00,00
"After"="still read"

[HKLM\Software\Vendor\Product\Sub]
"Name"="sub"
)";

std::string Find(const RegistryStore& inStore, RegistryRoot inRoot, const std::wstring& inKey,
                 const std::wstring& inValue)
{
    std::wstring text;
    if (!inStore.FindString(inRoot, inKey, inValue, text)) return "<none>";
    return std::string(text.begin(), text.end());
}

} // namespace

struct ExportForm {
    const char* what;
    std::string bytes;
    std::string hexText;
};

void PrintTo(const ExportForm& inForm, std::ostream* ioOut) { *ioOut << inForm.what; }

class RegistryExportForms : public ::testing::TestWithParam<ExportForm> {};

TEST_P(RegistryExportForms, ReadsStringValuesOnly)
{
    RegistryStore store;
    ASSERT_TRUE(store.AddExport(GetParam().bytes));
    const RegistryRoot hklm = RegistryRoot::LocalMachine;
    const std::wstring key = L"SOFTWARE\\Vendor\\Product";
    EXPECT_EQ(Find(store, hklm, key, L"Dir"), R"(C:\Program Files\Vendor "X")");
    EXPECT_EQ(Find(store, hklm, key, L""), "default");
    EXPECT_EQ(Find(store, hklm, key, L"After"), "still read");
    EXPECT_EQ(Find(store, hklm, key, L"HexText"), GetParam().hexText);
    for (const wchar_t* other : {L"Count", L"Blob", L"Expand", L"Multi", L"Missing"}) {
        EXPECT_EQ(Find(store, hklm, key, other), "<none>") << "value of another type or missing";
    }
    EXPECT_EQ(Find(store, hklm, key + L"\\Sub", L"Name"), "sub");
    EXPECT_EQ(Find(store, RegistryRoot::CurrentUser, key, L"Dir"), "<none>");
}

INSTANTIATE_TEST_SUITE_P(Forms, RegistryExportForms, ::testing::Values(
    ExportForm{"version 5, UTF-16", Utf16File("Windows Registry Editor Version 5.00\n" + kValues +
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Product]\n\"HexText\"=hex(1):41,00,42,00,00,00\n"), "AB"},
    ExportForm{"version 5, UTF-8 with BOM", "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n" + kValues +
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Product]\n\"HexText\"=hex(1):41,00,42,00,00,00\n", "AB"},
    ExportForm{"REGEDIT4", "REGEDIT4\n" + kValues +
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Product]\n\"HexText\"=hex(1):41,42,00\n", "AB"}));

TEST(RegistryStore, NamesMatchWithoutRegardToCase)
{
    RegistryStore store;
    ASSERT_TRUE(store.AddExport("REGEDIT4\n" + kValues));
    EXPECT_EQ(Find(store, RegistryRoot::LocalMachine, L"software\\VENDOR\\product", L"dIR"),
              R"(C:\Program Files\Vendor "X")");
}

TEST(RegistryStore, LaterFilesReplaceAndRemove)
{
    RegistryStore store;
    const std::wstring key = L"Software\\V\\P";
    ASSERT_TRUE(store.AddExport("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\V\\P]\n\"A\"=\"1\"\n\"B\"=\"2\"\n"
                                "[HKEY_CURRENT_USER\\Software\\V\\P\\Sub]\n\"C\"=\"3\"\n"
                                "[HKEY_CURRENT_USER\\Software\\V\\Pz]\n\"D\"=\"4\"\n"));
    ASSERT_TRUE(store.AddExport("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\V\\P]\n\"A\"=dword:1\n\"B\"=-\n"));
    EXPECT_EQ(Find(store, RegistryRoot::CurrentUser, key, L"A"), "<none>") << "replaced by a number";
    EXPECT_EQ(Find(store, RegistryRoot::CurrentUser, key, L"B"), "<none>") << "removed";
    EXPECT_EQ(Find(store, RegistryRoot::CurrentUser, key + L"\\Sub", L"C"), "3");

    ASSERT_TRUE(store.AddExport("REGEDIT4\n[-HKEY_CURRENT_USER\\Software\\V\\P]\n\"E\"=\"outside any key\"\n"));
    EXPECT_EQ(Find(store, RegistryRoot::CurrentUser, key + L"\\Sub", L"C"), "<none>") << "sub-keys go too";
    EXPECT_EQ(Find(store, RegistryRoot::CurrentUser, key + L"z", L"D"), "4") << "a sibling with the same prefix stays";
}

TEST(RegistryStore, IgnoresFilesWithoutHeaderAndMalformedLines)
{
    RegistryStore store;
    EXPECT_FALSE(store.AddExport("[HKEY_CURRENT_USER\\K]\n\"A\"=\"1\"\n"));
    ASSERT_TRUE(store.AddExport("REGEDIT4\n\"Orphan\"=\"no key\"\n[HKEY_CURRENT_USER\\K]\n"
                                "\"Open\"=\"no closing quote\n\"Bad\"=hex(1):4x\n\"Odd\"=text\n\"Fine\"=\"ok\"\n"));
    for (const wchar_t* value : {L"Orphan", L"Open", L"Bad", L"Odd"}) {
        EXPECT_EQ(Find(store, RegistryRoot::CurrentUser, L"K", value), "<none>");
    }
    EXPECT_EQ(Find(store, RegistryRoot::CurrentUser, L"K", L"Fine"), "ok");
}
