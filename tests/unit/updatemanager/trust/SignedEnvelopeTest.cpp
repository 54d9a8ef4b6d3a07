#include "tests/unit/updatemanager/trust/TrustTestSupport.h"
#include "Corvane/UpdateManager/Base64.h"
#include "updatemanager/src/trust/SignedEnvelope.h"

#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include <functional>

using namespace Corvane::UpdateManager;
using TrustTestSupport::Envelope;
using TrustTestSupport::TestSigningKey;
using Tree = boost::property_tree::ptree;

namespace {

const std::string kPayload = "{\"format\":1}";

class SignedEnvelopeTest : public ::testing::Test
{
protected:
    TrustedKeys Trusting(const std::vector<const TestSigningKey*>& inKeys, std::size_t inThreshold) const
    {
        TrustedKeys keys;
        for (const TestSigningKey* key : inKeys) {
            keys.rawKeys.push_back(key->RawPublicKey());
        }
        keys.threshold = inThreshold;
        return keys;
    }

    EnvelopeCheck Check(const Tree& inEnvelope, const TrustedKeys& inKeys) const
    {
        std::string payload;
        const EnvelopeCheck check = VerifyEnvelope(inEnvelope, inKeys, payload);
        EXPECT_EQ(payload, check == EnvelopeCheck::Verified ? kPayload : "");
        return check;
    }

    TestSigningKey a;
    TestSigningKey b;
    TestSigningKey stranger;
};

} // namespace

// Rotation: an updater trusting {A, B} accepts either signer and both.
TEST_F(SignedEnvelopeTest, AnyOneTrustedKeyMeetsThresholdOne)
{
    const TrustedKeys trusted = Trusting({&a, &b}, 1);
    EXPECT_EQ(Check(Envelope(kPayload, {&a}), trusted), EnvelopeCheck::Verified);
    EXPECT_EQ(Check(Envelope(kPayload, {&b}), trusted), EnvelopeCheck::Verified);
    EXPECT_EQ(Check(Envelope(kPayload, {&a, &b}), trusted), EnvelopeCheck::Verified);
    EXPECT_EQ(Check(Envelope(kPayload, {&stranger, &b}), trusted), EnvelopeCheck::Verified)
        << "an unknown key id is ignored";
    EXPECT_EQ(Check(Envelope(kPayload, {&stranger}), trusted), EnvelopeCheck::TooFewSignatures);
    EXPECT_EQ(Check(Envelope(kPayload, {}), trusted), EnvelopeCheck::TooFewSignatures);
}

TEST_F(SignedEnvelopeTest, ThresholdCountsDistinctTrustedKeys)
{
    const TrustedKeys trusted = Trusting({&a, &b}, 2);
    EXPECT_EQ(Check(Envelope(kPayload, {&a, &b}), trusted), EnvelopeCheck::Verified);
    EXPECT_EQ(Check(Envelope(kPayload, {&a}), trusted), EnvelopeCheck::TooFewSignatures);
    EXPECT_EQ(Check(Envelope(kPayload, {&a, &a}), trusted), EnvelopeCheck::TooFewSignatures)
        << "the same key signing twice counts once";
    EXPECT_EQ(Check(Envelope(kPayload, {&a, &stranger}), trusted), EnvelopeCheck::TooFewSignatures);
    EXPECT_EQ(Check(Envelope(kPayload, {&a, &b}), Trusting({&a, &a, &b}, 3)), EnvelopeCheck::TooFewSignatures)
        << "a key listed twice is one key";
}

// A trusted key id whose signature fails is a bad signature, not a missing one.
TEST_F(SignedEnvelopeTest, TamperedPayloadIsABadSignature)
{
    Tree envelope = Envelope(kPayload, {&a});
    envelope.put("payload", EncodeBase64("{\"format\":2}"));
    EXPECT_EQ(Check(envelope, Trusting({&a}, 1)), EnvelopeCheck::BadSignature);

    // Signed without the prefix: the signature must not stand for the bare payload.
    Tree bare = Envelope(kPayload, {&a});
    bare.get_child("signatures").front().second.put("sig", EncodeBase64(a.Sign(kPayload)));
    EXPECT_EQ(Check(bare, Trusting({&a}, 1)), EnvelopeCheck::BadSignature);
}

TEST_F(SignedEnvelopeTest, MalformedEnvelopesAreRefused)
{
    const TrustedKeys trusted = Trusting({&a}, 1);
    const Tree good = Envelope(kPayload, {&a});
    const std::function<void(Tree&)> changes[] = {
        [](Tree& e) { e.erase("payload"); },
        [](Tree& e) { e.erase("signatures"); },
        [](Tree& e) { e.put("payload", e.get<std::string>("payload") + "\n"); },
        [](Tree& e) { e.put("payload", e.get<std::string>("payload").substr(1)); },
        [](Tree& e) { e.put("payload.inner", "x"); },
        [](Tree& e) { e.put("signatures", "x"); },
        [](Tree& e) { e.get_child("signatures").front().second.erase("keyid"); },
        [](Tree& e) { e.get_child("signatures").front().second.put("sig", EncodeBase64(std::string(63, 's'))); },
        [](Tree& e) { e.get_child("signatures").front().second.put("sig", "not base64"); },
        [](Tree& e) { e.add_child("signatures.named", Tree("x")); },
        [](Tree& e) { e.put("payload", EncodeBase64(std::string(1024 * 1024 + 1, ' '))); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        Tree envelope = good;
        changes[i](envelope);
        EXPECT_EQ(Check(envelope, trusted), EnvelopeCheck::Malformed) << "change " << i;
    }
    EXPECT_EQ(Check(Tree("a string"), trusted), EnvelopeCheck::Malformed);
}
