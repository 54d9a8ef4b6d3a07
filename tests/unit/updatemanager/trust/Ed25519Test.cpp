#include "tests/unit/updatemanager/trust/TrustTestSupport.h"
#include "updatemanager/src/trust/Ed25519.h"

#include <gtest/gtest.h>

using namespace Corvane::UpdateManager;
using TrustTestSupport::FromHex;
using TrustTestSupport::TestSigningKey;

namespace {

struct Rfc8032Vector {
    const char* name;
    const char* secret;
    const char* publicKey;
    const char* message;
    const char* signature;
};

void PrintTo(const Rfc8032Vector& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

class Rfc8032 : public ::testing::TestWithParam<Rfc8032Vector> {};

} // namespace

// OpenSSL signs as the RFC does, and the verifier accepts exactly those bytes.
TEST_P(Rfc8032, SignsAndVerifiesTheVector)
{
    const std::string publicKey = FromHex(GetParam().publicKey);
    const std::string message = FromHex(GetParam().message);
    const std::string signature = FromHex(GetParam().signature);
    const TestSigningKey key(FromHex(GetParam().secret));
    EXPECT_EQ(key.RawPublicKey(), publicKey);
    EXPECT_EQ(key.Sign(message), signature);
    EXPECT_TRUE(VerifyEd25519(publicKey, message, signature));

    std::string flipped = signature;
    flipped[10] ^= 1;
    EXPECT_FALSE(VerifyEd25519(publicKey, message, flipped));
    EXPECT_FALSE(VerifyEd25519(publicKey, message + "x", signature));
    EXPECT_FALSE(VerifyEd25519(publicKey, message, signature.substr(0, 63))) << "short signature";
    EXPECT_FALSE(VerifyEd25519(publicKey.substr(0, 31), message, signature)) << "short key";
}

INSTANTIATE_TEST_SUITE_P(Section7_1, Rfc8032, ::testing::Values(
    Rfc8032Vector{"test1",
        "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
        "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
        "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
    Rfc8032Vector{"test2",
        "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
        "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
        "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
    Rfc8032Vector{"test3",
        "c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
        "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
        "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
    Rfc8032Vector{"sha_abc",
        "833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42",
        "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
        "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
        "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17ad9bef1177331a704"}));

// SHA-256 of the RFC's first public key starts 21fe31dfa154a261 (sha256sum of the 32 raw bytes).
TEST(KeyId, IsTheHexOfTheFirstEightBytesOfTheKeysSha256)
{
    const std::string key = FromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    EXPECT_EQ(KeyIdOf(key), "21fe31dfa154a261");
    EXPECT_NE(KeyIdOf(FromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c")), KeyIdOf(key));
}
