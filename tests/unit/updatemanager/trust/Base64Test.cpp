#include "Corvane/UpdateManager/Base64.h"

#include <gtest/gtest.h>

using namespace Corvane::UpdateManager;

namespace {

struct Base64Case {
    const char* text;
    bool accepted;
    std::string bytes;
};

void PrintTo(const Base64Case& inCase, std::ostream* ioOut) { *ioOut << '"' << inCase.text << '"'; }

class StrictBase64 : public ::testing::TestWithParam<Base64Case> {};

} // namespace

TEST_P(StrictBase64, DecodesOnlyTheCanonicalText)
{
    std::string bytes = "unchanged";
    EXPECT_EQ(DecodeBase64Strict(GetParam().text, bytes), GetParam().accepted);
    EXPECT_EQ(bytes, GetParam().accepted ? GetParam().bytes : "unchanged");
    if (GetParam().accepted) {
        EXPECT_EQ(EncodeBase64(bytes), GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, StrictBase64, ::testing::Values(
    // The RFC's own examples, and bytes of every value.
    Base64Case{"", true, ""},
    Base64Case{"Zg==", true, "f"},
    Base64Case{"Zm8=", true, "fo"},
    Base64Case{"Zm9v", true, "foo"},
    Base64Case{"Zm9vYg==", true, "foob"},
    Base64Case{"Zm9vYmE=", true, "fooba"},
    Base64Case{"Zm9vYmFy", true, "foobar"},
    Base64Case{"AP/+", true, std::string("\x00\xff\xfe", 3)},
    // Refused: no padding, too much padding, padding inside, other alphabets,
    // white space, unused bits set, a length that is not a multiple of 4.
    Base64Case{"Zg", false, ""},
    Base64Case{"Zm8", false, ""},
    Base64Case{"Zg===", false, ""},
    Base64Case{"Z===", false, ""},
    Base64Case{"====", false, ""},
    Base64Case{"Zg==Zm9v", false, ""},
    Base64Case{"Zm=v", false, ""},
    Base64Case{"AP_-", false, ""},
    Base64Case{"Zm9v\n", false, ""},
    Base64Case{" Zm9v", false, ""},
    Base64Case{"Zm9 v", false, ""},
    Base64Case{"Zh==", false, ""},
    Base64Case{"Zm9=", false, ""},
    Base64Case{"Zm9vY", false, ""}));
