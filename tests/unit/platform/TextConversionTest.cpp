#include "platform/TextConversion.h"

#include <gtest/gtest.h>

using namespace Corvane::Platform;

// Names in scripts that no single ANSI code page holds together.
TEST(TextConversion, RoundTripsNamesInAnyScript)
{
    for (const std::wstring& wide :
         {std::wstring(L"C:\\Users\\J\u00FCrgen\\Downloads"), std::wstring(L"plain"),
          std::wstring(L"C:\\Users\\Pobrane \u0141\u00F3d\u017A"), std::wstring(L"C:\\\u65E5\u672C\u8A9E\\\u0417")}) {
        std::string narrow;
        unsigned long error = 0;
        ASSERT_TRUE(WideToNarrow(wide, 260, narrow, error)) << "error " << error;
        EXPECT_EQ(NarrowToWide(narrow), wide);
        EXPECT_EQ(WideToNarrowText(wide), narrow);
    }
}

TEST(TextConversion, NarrowFormIsUtf8)
{
    const std::string text = "/home/J\xC3\xBCrgen/\xE2\x82\xAC/\xF0\x9F\x98\x80";
    const std::wstring wide = NarrowToWide(text);
    EXPECT_EQ(wide, L"/home/J\u00FCrgen/\u20AC/\U0001F600");
    std::string back;
    unsigned long error = 0;
    ASSERT_TRUE(WideToNarrow(wide, 260, back, error));
    EXPECT_EQ(back, text);
}

#ifndef _WIN32 // Windows decodes them to U+FFFD
TEST(TextConversion, BytesThatAreNotUtf8DoNotConvertBack)
{
    std::string out = "unchanged";
    unsigned long error = 0;
    EXPECT_FALSE(WideToNarrow(NarrowToWide("/home/bad\xFFname"), 260, out, error));
    EXPECT_EQ(WideToNarrowText(NarrowToWide("/home/bad\xFFname")), "/home/bad\xFFname");
}
#endif

// A lone surrogate has no narrow form anywhere.
TEST(TextConversion, RefusesWhatCannotBeRepresented)
{
    for (const wchar_t surrogate : {wchar_t(0xDCFF), wchar_t(0xD800)}) {
        const std::wstring wide = std::wstring(L"C:\\bad") + surrogate + L"name";
        std::string out = "unchanged";
        unsigned long error = 0;
        EXPECT_FALSE(WideToNarrow(wide, 260, out, error));
        EXPECT_NE(error, 0u);
        EXPECT_EQ(out, "unchanged");
    }
}

TEST(TextConversion, RefusesWhatDoesNotFitTheBuffer)
{
    std::string out;
    unsigned long error = 0;
    EXPECT_TRUE(WideToNarrow(std::wstring(259, L'a'), 260, out, error));
    EXPECT_FALSE(WideToNarrow(std::wstring(260, L'a'), 260, out, error));
    EXPECT_NE(error, 0u);
}
