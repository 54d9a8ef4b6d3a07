#include "platform/windows/WideText.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace Corvane::Platform::Windows;

namespace {

constexpr unsigned int kWestern = 1252;
constexpr unsigned int kCentralEuropean = 1250;

struct ExactCase {
    const char* name;
    unsigned int codePage;
    std::wstring text;
    bool converts;
};

void PrintTo(const ExactCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

class ExactConversion : public ::testing::TestWithParam<ExactCase> {};

} // namespace

// UTF-8 (code page 65001, which a system can also have as its ANSI code page)
// takes every name and refuses only an unpaired surrogate; a single-byte code
// page takes what it holds and refuses a look-alike ("Lodz" for "Łódź").
TEST_P(ExactConversion, GivesTheExactNarrowFormOrFails)
{
    const ExactCase& param = GetParam();
    std::string narrow = "unchanged";
    unsigned long error = 0;
    EXPECT_EQ(FromWideExact(param.text, param.codePage, narrow, error), param.converts) << "error " << error;
    if (param.converts) {
        EXPECT_EQ(ToWide(narrow, param.codePage), param.text);
    } else {
        EXPECT_NE(error, 0u);
        EXPECT_NE(error, static_cast<unsigned long>(ERROR_INVALID_PARAMETER)) << "the call itself was refused";
        EXPECT_EQ(narrow, "unchanged");
    }
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, ExactConversion,
    ::testing::Values(ExactCase{"Utf8Accented", CP_UTF8, L"C:\\Users\\T\u00E9l\u00E9chargements", true},
                      ExactCase{"Utf8Polish", CP_UTF8, L"C:\\Users\\Pobrane \u0141\u00F3d\u017A", true},
                      ExactCase{"Utf8Japanese", CP_UTF8, L"C:\\Users\\\u65E5\u672C\u8A9E", true},
                      ExactCase{"Utf8BeyondTheBasicPlane", CP_UTF8, L"C:\\\U0001F600", true},
                      ExactCase{"Utf8LoneSurrogate", CP_UTF8, std::wstring(L"C:\\a") + wchar_t(0xD800), false},
                      ExactCase{"WesternAccented", kWestern, L"C:\\Users\\T\u00E9l\u00E9chargements", true},
                      ExactCase{"WesternPolishHasNoBestFit", kWestern, L"C:\\Users\\Pobrane \u0141\u00F3d\u017A", false},
                      ExactCase{"WesternJapanese", kWestern, L"C:\\Users\\\u65E5\u672C\u8A9E", false},
                      ExactCase{"CentralEuropeanPolish", kCentralEuropean, L"C:\\Users\\Pobrane \u0141\u00F3d\u017A",
                                true}),
    [](const ::testing::TestParamInfo<ExactCase>& inInfo) { return std::string(inInfo.param.name); });

// The system's ANSI code page is resolved first: on a system set to 65001 it
// is asked as UTF-8, without the used-default report the system refuses there.
TEST(AnsiCodePageConversion, TakesWhatTheCodePageHolds)
{
    std::string narrow;
    unsigned long error = 0;
    ASSERT_TRUE(FromWideExact(L"C:\\plain", CP_ACP, narrow, error)) << "error " << error;
    EXPECT_EQ(narrow, "C:\\plain");
    // Japanese, Polish and Cyrillic: no other ANSI code page holds them together.
    const bool utf8System = GetACP() == CP_UTF8;
    EXPECT_EQ(FromWideExact(L"\u65E5\u0141\u0416", CP_ACP, narrow, error), utf8System) << "ANSI code page " << GetACP();
}
