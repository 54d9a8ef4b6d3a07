#include "tests/unit/updatemanager/trust/TrustTestSupport.h"
#include "Corvane/UpdateManager/SignedManifest.h"

#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include <functional>

using namespace Corvane::UpdateManager;
using Tree = boost::property_tree::ptree;

namespace {

struct ManifestCase {
    const char* name;
    std::function<std::string()> payload;
    ManifestParse expected;
};

void PrintTo(const ManifestCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

std::function<std::string()> Changed(std::function<void(Tree&)> inChange)
{
    return [inChange] {
        Tree manifest = TrustTestSupport::SampleManifest();
        inChange(manifest);
        return TrustTestSupport::JsonText(manifest);
    };
}

std::function<std::string()> Text(const std::string& inText)
{
    return [inText] { return inText; };
}

// The tree cannot hold an empty array: written as text.
std::string EmptyComponents()
{
    Tree manifest = TrustTestSupport::SampleManifest();
    manifest.erase("components");
    std::string text = TrustTestSupport::JsonText(manifest);
    text.insert(text.rfind('}'), ",\"components\":[]");
    return text;
}

class ManifestParsing : public ::testing::TestWithParam<ManifestCase> {};

} // namespace

TEST(SignedManifest, ReadsEveryField)
{
    SignedManifest manifest;
    std::string error;
    ASSERT_EQ(ParseManifest(TrustTestSupport::JsonText(TrustTestSupport::SampleManifest()), manifest, error),
              ManifestParse::Read)
        << error;
    EXPECT_EQ(manifest.type, "soft");
    EXPECT_EQ(manifest.sku, "sample-product");
    EXPECT_EQ(manifest.product_id, "sp-1");
    EXPECT_EQ(manifest.platform, "windows");
    EXPECT_EQ(manifest.version, "2.0.0");
    EXPECT_EQ(manifest.issued, "2026-12-01T12:00:00Z");
    EXPECT_EQ(manifest.issuedTime.time_since_epoch().count(), 1796126400);
    EXPECT_EQ(manifest.expiresTime.time_since_epoch().count(), 1803902400);
    EXPECT_EQ(manifest.installer.name, "sample-product-2.0.0.exe");
    EXPECT_EQ(manifest.installer.size, 1234u);
    EXPECT_EQ(manifest.installer.sha256, std::string(64, 'a'));
    EXPECT_EQ(manifest.installer.md5, std::string(32, 'b'));
    ASSERT_EQ(manifest.components.size(), 1u);
    const ManifestComponent& component = manifest.components[0];
    EXPECT_EQ(component.name + component.kind + component.hash + component.version, "Plug-inpluginh11.1");
    EXPECT_EQ(component.file.name, "plugin.zip");
    EXPECT_EQ(component.file.size, 99u);
    EXPECT_EQ(component.file.sha256, std::string(64, 'c'));
    EXPECT_EQ(component.file.md5, std::string(32, 'd'));
}

TEST_P(ManifestParsing, ReadsOrRefuses)
{
    SignedManifest manifest;
    std::string error;
    EXPECT_EQ(ParseManifest(GetParam().payload(), manifest, error), GetParam().expected);
    EXPECT_EQ(error.empty(), GetParam().expected != ManifestParse::Malformed) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, ManifestParsing, ::testing::Values(
    ManifestCase{"empty_components_list", EmptyComponents, ManifestParse::Read},
    ManifestCase{"unknown_members_are_ignored",
                 Changed([](Tree& m) { m.put("channel", "beta"); }), ManifestParse::Read},
    ManifestCase{"format_2", Changed([](Tree& m) { m.put("format", "2"); }), ManifestParse::OtherFormat},
    ManifestCase{"not_json", Text("{\"format\": 1,"), ManifestParse::Malformed},
    ManifestCase{"not_utf8", Text("{\"format\": \"1\xff\"}"), ManifestParse::Malformed},
    ManifestCase{"an_array", Text("[1, 2]"), ManifestParse::Malformed},
    ManifestCase{"a_string", Text("\"format\""), ManifestParse::Malformed},
    ManifestCase{"larger_than_1_MiB",
                 Changed([](Tree& m) { m.put("padding", std::string(1024 * 1024, 'x')); }), ManifestParse::Malformed},
    ManifestCase{"no_format", Changed([](Tree& m) { m.erase("format"); }), ManifestParse::Malformed},
    ManifestCase{"no_components", Changed([](Tree& m) { m.erase("components"); }), ManifestParse::Malformed},
    ManifestCase{"components_not_a_list",
                 Changed([](Tree& m) { m.erase("components"); m.put("components", "x"); }),
                 ManifestParse::Malformed},
    ManifestCase{"no_sku", Changed([](Tree& m) { m.erase("sku"); }), ManifestParse::Malformed},
    ManifestCase{"sku_twice", Changed([](Tree& m) { m.add("sku", "other"); }), ManifestParse::Malformed},
    ManifestCase{"version_an_object",
                 Changed([](Tree& m) { m.erase("version"); m.put("version.major", "2"); }), ManifestParse::Malformed},
    ManifestCase{"no_installer_md5",
                 Changed([](Tree& m) { m.get_child("installer").erase("md5"); }), ManifestParse::Malformed},
    ManifestCase{"negative_size",
                 Changed([](Tree& m) { m.put("installer.size", "-1"); }), ManifestParse::Malformed},
    ManifestCase{"fractional_size",
                 Changed([](Tree& m) { m.put("installer.size", "1.5"); }), ManifestParse::Malformed},
    ManifestCase{"size_past_64_bits",
                 Changed([](Tree& m) { m.put("installer.size", "18446744073709551616"); }), ManifestParse::Malformed},
    ManifestCase{"upper_case_sha256",
                 Changed([](Tree& m) { m.put("installer.sha256", std::string(64, 'A')); }), ManifestParse::Malformed},
    ManifestCase{"short_md5",
                 Changed([](Tree& m) { m.put("installer.md5", std::string(31, 'b')); }), ManifestParse::Malformed},
    ManifestCase{"installer_name_with_a_folder",
                 Changed([](Tree& m) { m.put("installer.name", "../setup.exe"); }), ManifestParse::Malformed},
    ManifestCase{"component_file_with_a_folder",
                 Changed([](Tree& m) { m.get_child("components").front().second.put("file", "a\\b.zip"); }),
                 ManifestParse::Malformed},
    ManifestCase{"component_without_hash",
                 Changed([](Tree& m) { m.get_child("components").front().second.erase("hash"); }),
                 ManifestParse::Malformed},
    ManifestCase{"issued_with_an_offset",
                 Changed([](Tree& m) { m.put("issued", "2026-12-01T12:00:00+01:00"); }), ManifestParse::Malformed},
    ManifestCase{"expires_not_a_time",
                 Changed([](Tree& m) { m.put("expires", "soon"); }), ManifestParse::Malformed}));

namespace {

struct TimeCase {
    const char* text;
    bool accepted;
    long long seconds; // since 1970, when accepted
};

void PrintTo(const TimeCase& inCase, std::ostream* ioOut) { *ioOut << '"' << inCase.text << '"'; }

class UtcTimeParsing : public ::testing::TestWithParam<TimeCase> {};

} // namespace

TEST_P(UtcTimeParsing, ReadsOnlyUtcTimesEndingInZ)
{
    UtcSeconds time(std::chrono::seconds(-1));
    EXPECT_EQ(ParseUtcTime(GetParam().text, time), GetParam().accepted);
    EXPECT_EQ(time.time_since_epoch().count(), GetParam().accepted ? GetParam().seconds : -1);
}

INSTANTIATE_TEST_SUITE_P(Rfc3339, UtcTimeParsing, ::testing::Values(
    TimeCase{"1970-01-01T00:00:00Z", true, 0},
    TimeCase{"2026-12-01T12:00:00Z", true, 1796126400},
    TimeCase{"2028-02-29T23:59:59Z", true, 1835481599},
    TimeCase{"2026-12-01T12:00:00.999Z", true, 1796126400},
    TimeCase{"2500-01-01T00:00:00Z", true, 16725225600},
    TimeCase{"2026-12-01T12:00:00", false, 0},
    TimeCase{"2026-12-01T12:00:00z", false, 0},
    TimeCase{"2026-12-01t12:00:00Z", false, 0},
    TimeCase{"2026-12-01 12:00:00Z", false, 0},
    TimeCase{"2026-12-01T12:00:00+00:00", false, 0},
    TimeCase{"2026-12-01T12:00Z", false, 0},
    TimeCase{"2026-12-1T12:00:00Z", false, 0},
    TimeCase{"2026-12-01T12:00:00.Z", false, 0},
    TimeCase{"2027-02-29T12:00:00Z", false, 0},
    TimeCase{"2026-13-01T12:00:00Z", false, 0},
    TimeCase{"2026-12-01T24:00:00Z", false, 0},
    TimeCase{"2026-12-31T23:59:60Z", false, 0},
    TimeCase{"+026-12-01T12:00:00Z", false, 0},
    TimeCase{"", false, 0}));
