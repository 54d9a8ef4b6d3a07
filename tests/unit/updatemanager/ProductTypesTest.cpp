#include "Corvane/UpdateManager/LocalProductInfo.h"
#include "Corvane/UpdateManager/ProductKey.h"
#include "Corvane/UpdateManager/ProductStatus.h"
#include "Corvane/UpdateManager/VersionNumber.h"

#include <gtest/gtest.h>

using namespace Corvane::UpdateManager;

struct VersionCase {
    const char* text;
    std::uint64_t number;
};

void PrintTo(const VersionCase& inCase, std::ostream* ioOut) { *ioOut << '"' << inCase.text << '"'; }

class VersionNumberTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionNumberTest, ReadsUpToFourSixteenBitFields)
{
    EXPECT_EQ(VersionNumber(GetParam().text), GetParam().number) << GetParam().text;
}

constexpr std::uint64_t V(std::uint64_t a, std::uint64_t b, std::uint64_t c = 0, std::uint64_t d = 0)
{
    return a << 48 | b << 32 | c << 16 | d;
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionNumberTest, ::testing::Values(
    VersionCase{"1.2.3.4", V(1, 2, 3, 4)},
    VersionCase{"1.2", V(1, 2)},
    VersionCase{"1.2.3.4.5", V(1, 2, 3, 4)},
    VersionCase{"1.2.3.4.x", V(1, 2, 3, 4)},
    VersionCase{"1", 0},
    VersionCase{"", 0},
    VersionCase{"1.x", 0},
    VersionCase{"70000.1", 0},
    VersionCase{"65535.0", V(65535, 0)},
    VersionCase{"1.-1", V(1, 65535)},
    VersionCase{"+1.+2", V(1, 2)},
    VersionCase{"1..2", 0},
    VersionCase{"1.2.", 0},
    VersionCase{"1.+", 0},
    VersionCase{" 1.2", 0},
    // The versions a record carries when none was found.
    VersionCase{kNotInstalled, 0},
    VersionCase{kUnknownVersion, 0}));

TEST(VersionNumber, ComparesFieldByField)
{
    EXPECT_GT(VersionNumber("2.10"), VersionNumber("2.9"));
    EXPECT_GT(VersionNumber("1.0.0.1"), VersionNumber("0.65535.65535.65535"));
    EXPECT_EQ(VersionNumber("1.-1"), VersionNumber("1.65535"));
}

TEST(ProductKey, OrdersBySkuThenType)
{
    const ProductKey aSoft{"A", "soft"};
    const ProductKey aFirmware{"A", "firmware"};
    const ProductKey bFirmware{"B", "firmware"};
    EXPECT_LT(aSoft, bFirmware);
    EXPECT_LT(aFirmware, aSoft);
    EXPECT_FALSE(aSoft < aSoft);
    EXPECT_EQ(aSoft, (ProductKey{"A", "soft"}));
    EXPECT_NE(aSoft, aFirmware);
    EXPECT_LT((ProductKey{"B", "x"}), (ProductKey{"a", "x"})) << "byte order, not case-insensitive";
}

TEST(ProductStatus, DisplayNames)
{
    const char* const expected[] = {
        "unknown", "up-to-date", "update needed", "waiting for other downloads",
        "download in progress", "download paused", "download interrupted", "download error",
        "installer available", "installer start", "install in progress", "install complete",
        "install error", "uninstaller start", "uninstall in progress", "uninstall complete", "error"};
    for (std::uint32_t value = 0; value < 17; ++value) {
        EXPECT_STREQ(ProductStatusName(static_cast<ProductStatus>(value)), expected[value]) << value;
    }
    EXPECT_STREQ(ProductStatusName(static_cast<ProductStatus>(17)), "<error state unknown>");
    EXPECT_STREQ(ProductStatusName(static_cast<ProductStatus>(0xFFFFFFFF)), "<error state unknown>");
}
