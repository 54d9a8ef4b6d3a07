/*
 * Checks which update answers VerifyAnswer accepts and the exact reason it gives for the others.
 * An AnswerSetup starts as a matching set of manifest, entry, request, time and floor; a case
 * changes part of it, and Verify then signs the manifest, attaches it to the entry and asks for
 * the verdict. Changing the manifest therefore tests a properly signed answer that does not fit,
 * while changing the entry tests the unsigned copy against the signed one.
 */
#include "tests/unit/updatemanager/trust/TrustTestSupport.h"
#include "Corvane/UpdateManager/AnswerVerification.h"

#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Corvane::UpdateManager;
using TrustTestSupport::TestSigningKey;
using Tree = boost::property_tree::ptree;

namespace {

// Keys made once: key generation is the slow part.
const TestSigningKey& Maker()
{
    // Built on first use and shared by the tests of the process. The object stays at one address,
    // so setups can hold plain pointers to it.
    static const TestSigningKey key;
    return key;
}

const TestSigningKey& Stranger()
{
    // Its public half is not given to the verification, so its signatures are genuine but do not
    // count.
    static const TestSigningKey key;
    return key;
}

// One answer entry with everything the check is given; cases change a part.
struct AnswerSetup {
    // The manifest and the entry agree with each other as they come, so an unchanged setup is
    // accepted.
    Tree manifest = TrustTestSupport::SampleManifest();
    Tree entry = TrustTestSupport::SampleEntry();
    std::optional<std::string> payload; // the manifest's text unless set
    std::vector<const TestSigningKey*> signers{&Maker()};
    // A case sets this to false to leave the "signed" member out or to build one by hand;
    // otherwise Verify would add its own beside it.
    bool withSigned = true;
    AnswerRequest request{"soft", "sample-product"};
    // Lies after the manifest's issue time and before its expiry.
    std::string now = "2027-01-01T00:00:00Z";
    TrustFloor floor;
};

// change receives a fresh setup and alters it in place. refusal is compared as a whole text, so
// rewording a reason means changing it here.
struct AnswerCase {
    const char* name;
    std::function<void(AnswerSetup&)> change;
    std::string refusal; // empty: accepted
};

void PrintTo(const AnswerCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

// Signing happens here, after the case's change, so a changed manifest still carries a valid
// signature. The envelope is added to the caller's entry, so a setup should go through this once.
AnswerVerdict Verify(AnswerSetup& ioSetup)
{
    if (ioSetup.withSigned) {
        const std::string payload = ioSetup.payload.value_or(TrustTestSupport::JsonText(ioSetup.manifest));
        ioSetup.entry.add_child("signed", TrustTestSupport::Envelope(payload, ioSetup.signers));
    }
    TrustedKeys keys;
    // Maker's key is the single trusted one.
    keys.rawKeys.push_back(Maker().RawPublicKey());
    UtcSeconds now;
    // An EXPECT because the ASSERT forms return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(ParseUtcTime(ioSetup.now, now));
    return VerifyAnswer(keys, ioSetup.request, now, ioSetup.floor, ioSetup.entry);
}

// Returns a reference into the tree, so writing to it changes the entry or manifest itself. The
// list has to hold at least one component.
Tree& FirstComponent(Tree& ioList) { return ioList.get_child("components").front().second; }

// The entry's permalink (or its first component's) made to end in inName.
std::function<void(AnswerSetup&)> LinkedAs(const std::string& inName, bool inComponent = false)
{
    // Both values are captured by copy, since the function runs long after this call has returned.
    // The name is appended without any escaping, so characters such as # and ? reach the check as
    // written.
    return [inName, inComponent](AnswerSetup& ioSetup) {
        Tree& linked = inComponent ? FirstComponent(ioSetup.entry) : ioSetup.entry;
        linked.put("permalink", "http://127.0.0.1:47380/files/" + inName);
    };
}

class AnswerVerification : public ::testing::TestWithParam<AnswerCase> {};

} // namespace

// The table below looks at refusals alone; this also checks that an accepted verdict carries the
// parsed manifest.
TEST(AnswerVerificationResult, AcceptedGivesTheManifest)
{
    AnswerSetup setup;
    const AnswerVerdict verdict = Verify(setup);
    ASSERT_TRUE(verdict.accepted) << verdict.refusal;
    EXPECT_EQ(verdict.refusal, "");
    EXPECT_EQ(verdict.manifest.installer.name, "sample-product-2.0.0.exe");
    EXPECT_EQ(verdict.manifest.issued, "2026-12-01T12:00:00Z");
}

TEST_P(AnswerVerification, AcceptsOrGivesTheReason)
{
    AnswerSetup setup;
    GetParam().change(setup);
    const AnswerVerdict verdict = Verify(setup);
    EXPECT_EQ(verdict.refusal, GetParam().refusal);
    // The flag and the reason have to agree: accepted exactly when the reason is empty.
    EXPECT_EQ(verdict.accepted, GetParam().refusal.empty());
}

// The two expiry cases lie either side of the allowed delay: 11:00 on 2 March is 23 hours after
// expiry and passes, 13:00 is 25 hours after and does not. An issue time equal to the floor
// passes, and a floor one second later refuses. The installed version itself is accepted, a lower
// one is not.
INSTANTIATE_TEST_SUITE_P(Checks, AnswerVerification, ::testing::Values(
    AnswerCase{"matching_entry", [](AnswerSetup&) {}, ""},
    AnswerCase{"asked_by_product_id", [](AnswerSetup& s) { s.request.sku = "sp-1"; }, ""},
    AnswerCase{"expired_23_hours_ago", [](AnswerSetup& s) { s.now = "2027-03-02T11:00:00Z"; }, ""},
    AnswerCase{"issued_as_the_floor", [](AnswerSetup& s) { s.floor.issued = "2026-12-01T12:00:00Z"; }, ""},
    AnswerCase{"installed_version_itself", [](AnswerSetup& s) { s.floor.installedVersion = "2.0.0"; }, ""},
    AnswerCase{"component_version_left_out_when_empty",
               [](AnswerSetup& s) {
                   // An empty version in the manifest and a missing one in the entry count as the
                   // same.
                   FirstComponent(s.manifest).put("version", "");
                   FirstComponent(s.entry).erase("version");
               }, ""},
    AnswerCase{"no_signed_member", [](AnswerSetup& s) { s.withSigned = false; }, "unsigned"},
    AnswerCase{"payload_not_strict_base64",
               [](AnswerSetup& s) {
                   // Strict base64 comes in groups of four characters, padded where needed; this
                   // payload has three.
                   s.withSigned = false;
                   s.entry.put("signed.payload", "e30");
                   s.entry.put("signed.signatures", "");
               }, "bad signature"},
    AnswerCase{"signed_by_the_key_but_tampered",
               [](AnswerSetup& s) {
                   // The signature is made over the original manifest, and then the payload is
                   // swapped for one with another version. The second envelope has no signers and
                   // serves just to get that payload encoded.
                   s.withSigned = false;
                   Tree envelope = TrustTestSupport::Envelope(TrustTestSupport::JsonText(s.manifest), {&Maker()});
                   Tree changed = s.manifest;
                   changed.put("version", "9.0.0");
                   const Tree forged = TrustTestSupport::Envelope(TrustTestSupport::JsonText(changed), {});
                   envelope.put("payload", forged.get<std::string>("payload"));
                   s.entry.add_child("signed", envelope);
               }, "bad signature"},
    AnswerCase{"signed_payload_not_a_manifest", [](AnswerSetup& s) { s.payload = "not json"; }, "bad signature"},
    AnswerCase{"signed_by_another_key", [](AnswerSetup& s) { s.signers = {&Stranger()}; },
               "too few trusted signatures"},
    AnswerCase{"another_sku",
               [](AnswerSetup& s) {
                   // Both names have to change, because a request may match either the sku or the
                   // product_id, as asked_by_product_id shows.
                   s.manifest.put("sku", "other-product");
                   s.manifest.put("product_id", "op-1");
               }, "other product"},
    AnswerCase{"another_type", [](AnswerSetup& s) { s.manifest.put("type", "plugin"); }, "other product"},
    AnswerCase{"another_platform", [](AnswerSetup& s) { s.manifest.put("platform", "mac"); }, "other product"},
    AnswerCase{"another_format", [](AnswerSetup& s) { s.manifest.put("format", "2"); }, "other product"},
    AnswerCase{"expired_25_hours_ago", [](AnswerSetup& s) { s.now = "2027-03-02T13:00:00Z"; }, "expired"},
    AnswerCase{"issued_before_the_floor", [](AnswerSetup& s) { s.floor.issued = "2026-12-01T12:00:01Z"; },
               "older than the last accepted answer"},
    AnswerCase{"below_the_installed_version", [](AnswerSetup& s) { s.floor.installedVersion = "2.1.0"; },
               "below the installed version 2.1.0"},
    AnswerCase{"entry_version", [](AnswerSetup& s) { s.entry.put("version", "2.0.1"); },
               "version differs from the signed manifest"},
    AnswerCase{"entry_size", [](AnswerSetup& s) { s.entry.put("size", "1235"); },
               "size differs from the signed manifest"},
    AnswerCase{"entry_without_size", [](AnswerSetup& s) { s.entry.erase("size"); },
               "size differs from the signed manifest"},
    AnswerCase{"entry_sha256", [](AnswerSetup& s) { s.entry.put("sha256", std::string(64, 'e')); },
               "sha256 differs from the signed manifest"},
    AnswerCase{"entry_checksum", [](AnswerSetup& s) { s.entry.put("checksum", std::string(32, 'e')); },
               "checksum differs from the signed manifest"},
    AnswerCase{"entry_permalink_names_another_file",
               [](AnswerSetup& s) { s.entry.put("permalink", "http://127.0.0.1:47380/files/evil.zip"); },
               "permalink differs from the signed manifest"},
    // The segment as written names the file: nothing is dropped or decoded.
    AnswerCase{"entry_permalink_with_a_fragment", LinkedAs("sample-product-2.0.0.exe#.zip"),
               "permalink differs from the signed manifest"},
    AnswerCase{"entry_permalink_with_a_query", LinkedAs("sample-product-2.0.0.exe?x=.zip"),
               "permalink differs from the signed manifest"},
    AnswerCase{"entry_permalink_percent_escaped", LinkedAs("sample-product-2.0.0%2Eexe"),
               "permalink differs from the signed manifest"},
    AnswerCase{"entry_extra_component",
               [](AnswerSetup& s) {
                   // Appends a copy of the first component under an empty key, which is how a
                   // property tree holds array elements. Its contents are valid, so it is the
                   // extra element that differs.
                   const Tree extra = FirstComponent(s.entry);
                   s.entry.get_child("components").push_back({"", extra});
               }, "components differs from the signed manifest"},
    AnswerCase{"entry_component_sha256",
               [](AnswerSetup& s) { FirstComponent(s.entry).put("sha256", std::string(64, 'e')); },
               "components differs from the signed manifest"},
    AnswerCase{"entry_component_file",
               [](AnswerSetup& s) {
                   // The file name in the link is compared for components too, but the reason
                   // names the whole list and not the component.
                   FirstComponent(s.entry).put("permalink", "http://127.0.0.1:47380/files/other.zip");
               },
               "components differs from the signed manifest"},
    AnswerCase{"entry_component_file_with_a_fragment", LinkedAs("plugin.zip#.exe", true),
               "components differs from the signed manifest"},
    AnswerCase{"entry_without_components", [](AnswerSetup& s) { s.entry.erase("components"); },
               "components differs from the signed manifest"}));
