#include "platform/TextConversion.h"

#include <gtest/gtest.h>

using namespace Corvane::Platform;

TEST(TextConversion, RoundTripsUtf8)
{
    const std::string text = "/home/J\xC3\xBCrgen/\xE2\x82\xAC/\xF0\x9F\x98\x80";
    const std::wstring wide = NarrowToWide(text);
    EXPECT_EQ(wide, L"/home/J\u00FCrgen/\u20AC/\U0001F600");
    std::string back;
    unsigned long error = 0;
    ASSERT_TRUE(WideToNarrow(wide, 260, back, error));
    EXPECT_EQ(back, text);
}

TEST(TextConversion, RefusesWhatCannotBeRepresented)
{
    const std::wstring wide = NarrowToWide("/home/bad\xFFname");
    std::string out = "unchanged";
    unsigned long error = 0;
    EXPECT_FALSE(WideToNarrow(wide, 260, out, error));
    EXPECT_NE(error, 0u);
    EXPECT_EQ(out, "unchanged");
}

TEST(TextConversion, RefusesWhatDoesNotFitTheBuffer)
{
    std::string out;
    unsigned long error = 0;
    EXPECT_TRUE(WideToNarrow(std::wstring(259, L'a'), 260, out, error));
    EXPECT_FALSE(WideToNarrow(std::wstring(260, L'a'), 260, out, error));
}
