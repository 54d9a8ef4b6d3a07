#include "platform/TextConversion.h"

#include <gtest/gtest.h>

using namespace Corvane::Platform;

// Texts the narrow form holds on every backend (UTF-8 on POSIX, the ANSI
// code page of a western Windows).
TEST(TextConversion, RoundTripsWhatTheNarrowFormHolds)
{
    for (const std::wstring& wide : {std::wstring(L"C:\\Users\\J\u00FCrgen\\Downloads"), std::wstring(L"plain")}) {
        std::string narrow;
        unsigned long error = 0;
        ASSERT_TRUE(WideToNarrow(wide, 260, narrow, error)) << "error " << error;
        EXPECT_EQ(NarrowToWide(narrow), wide);
        EXPECT_EQ(WideToNarrowText(wide), narrow);
    }
}

#ifndef _WIN32 // the narrow form is UTF-8 only on POSIX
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
