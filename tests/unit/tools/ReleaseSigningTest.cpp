#include "tools/publish/EntrySigning.h"
#include "tools/publish/KeyCommands.h"
#include "tools/publish/PublishOptions.h"
#include "tools/publish/ReleasePublisher.h"
#include "tools/publish/ReleaseResigner.h"
#include "tools/publish/ReplacedAnswer.h"

#include "Corvane/UpdateManager/FileChecksum.h"
#include "Corvane/UpdateManager/AnswerVerification.h"
#include "Corvane/UpdateManager/Base64.h"
#include "updatemanager/src/trust/Ed25519.h"
#include "Corvane/UpdateManager/UtcTimeFormat.h"

#include "tests/support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
namespace pt = boost::property_tree;
using namespace Corvane::Publish;
using namespace Corvane::UpdateManager;

namespace {

// Written by "openssl genpkey -algorithm ed25519 -aes256" with the passphrase "right-words".
const char* const kEncryptedKeyPem = "-----BEGIN ENCRYPTED PRIVATE KEY-----\n"
                                     "MIGbMFcGCSqGSIb3DQEFDTBKMCkGCSqGSIb3DQEFDDAcBAgeNWSUjmEAYwICCAAw\n"
                                     "DAYIKoZIhvcNAgkFADAdBglghkgBZQMEASoEEGRqsImLDORp8uB8qtd2ylIEQCQr\n"
                                     "4ggu3WVIJH7foy7VKhogWcwg7wfj1a0+b5Ma7Xs4bHFBuEn6Kt+kB7n/5wZa0QXa\n"
                                     "uc1Z/XpA5sZjbTTOgH8=\n"
                                     "-----END ENCRYPTED PRIVATE KEY-----\n";
const char* const kEncryptedKeyPublic = "SEH0z0bc4LBkKlCU/vFZwIN6lJzfveB5NLUXzzCyBS0=";

UtcSeconds At(const std::string& inText)
{
    UtcSeconds time;
    EXPECT_TRUE(ParseUtcTime(inText, time)) << inText;
    return time;
}

std::string RawKey(const std::string& inBase64)
{
    std::string raw;
    EXPECT_TRUE(DecodeBase64Strict(inBase64, raw));
    return raw;
}

} // namespace

class ReleaseSigningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestSupport::WriteFile(mInput.Path() / "setup-2.0.exe", std::string(1234, 'i'));
        TestSupport::WriteFile(mInput.Path() / "fx.pack", "component bytes");
        TestSupport::WriteFile(mInput.Path() / "notes.html", "<p>notes</p>");
        mRelease.sku = "myproduct";
        mRelease.productId = "mp-7";
        mRelease.version = "2.0.1";
        mRelease.installer = (mInput.Path() / "setup-2.0.exe").string();
        mRelease.releaseNotes = (mInput.Path() / "notes.html").string();
        mRelease.components.push_back({"Fx \"Pro\" \xC3\xBC", "fx", "abc123", "", (mInput.Path() / "fx.pack").string()});
        mRelease.baseUrl = "http://127.0.0.1:8080";
        mRelease.outputFolder = mOutput.Path().string();
        mPublicKeys = {NewKey("a.pem"), NewKey("b.pem")};
    }

    // A new key file in the keys folder; its base64 public key.
    std::string NewKey(const std::string& inName)
    {
        return GenerateKeyFile((mKeys.Path() / inName).string(), std::nullopt);
    }

    std::string KeyFile(const std::string& inName) const { return (mKeys.Path() / inName).string(); }

    fs::path AnswerPath() const { return ReleasePublisher::AnswerPath(mRelease); }

    pt::ptree PublishedEntry() const
    {
        pt::ptree answer;
        pt::read_json(AnswerPath().string(), answer);
        return answer.get_child("resources").front().second;
    }

    AnswerVerdict Verify(const std::vector<std::string>& inPublicKeys, UtcSeconds inNow, std::size_t inThreshold = 1) const
    {
        TrustedKeys keys;
        for (const std::string& key : inPublicKeys) {
            keys.rawKeys.push_back(RawKey(key));
        }
        keys.threshold = inThreshold;
        return VerifyAnswer(keys, {"soft", "myproduct"}, inNow, {}, PublishedEntry());
    }

    TestSupport::TempDir mInput;
    TestSupport::TempDir mOutput;
    TestSupport::TempDir mKeys;
    Release mRelease;
    std::vector<std::string> mPublicKeys;
    const UtcSeconds mNow = At("2026-12-01T12:00:00Z");
};

TEST_F(ReleaseSigningTest, ASignedTreeVerifiesUnderItsKeyOnly)
{
    mRelease.signKeys = {KeyFile("a.pem")};
    ReleasePublisher publisher(mRelease, mNow);
    publisher.Publish();
    EXPECT_EQ(publisher.Expiry(), "2027-03-01T12:00:00Z") << "90 days by default";

    const pt::ptree entry = PublishedEntry();
    EXPECT_EQ(entry.get<std::string>("sha256"), ComputeFileSha256(mInput.Path() / "setup-2.0.exe"));
    EXPECT_EQ(entry.get_child("components").front().second.get<std::string>("sha256"),
              ComputeFileSha256(mInput.Path() / "fx.pack"));

    const AnswerVerdict accepted = Verify({mPublicKeys[0]}, mNow);
    ASSERT_TRUE(accepted.accepted) << accepted.refusal;
    EXPECT_EQ(accepted.manifest.product_id, "mp-7");
    EXPECT_EQ(accepted.manifest.issued, "2026-12-01T12:00:00Z");
    EXPECT_EQ(accepted.manifest.installer.name, "setup-2.0.exe");
    ASSERT_EQ(accepted.manifest.components.size(), 1u);
    EXPECT_EQ(accepted.manifest.components[0].file.name, "fx.pack");
    EXPECT_EQ(accepted.manifest.components[0].name, "Fx \"Pro\" \xC3\xBC");
    EXPECT_EQ(accepted.manifest.components[0].version, "");

    EXPECT_EQ(Verify({mPublicKeys[1]}, mNow).refusal, "too few trusted signatures");
    EXPECT_EQ(Verify({mPublicKeys[0]}, At("2027-03-03T12:00:00Z")).refusal, "expired");
}

TEST_F(ReleaseSigningTest, TwoKeysGiveTwoSignatures)
{
    mRelease.components.clear(); // the manifest then has an empty list
    mRelease.signKeys = {KeyFile("a.pem"), KeyFile("b.pem")};
    mRelease.validDays = 7;
    ReleasePublisher publisher(mRelease, mNow);
    publisher.Publish();
    EXPECT_EQ(publisher.Expiry(), "2026-12-08T12:00:00Z");

    const pt::ptree signatures = PublishedEntry().get_child("signed.signatures");
    ASSERT_EQ(signatures.size(), 2u);
    EXPECT_EQ(signatures.front().second.get<std::string>("keyid"), KeyIdOf(RawKey(mPublicKeys[0])));
    EXPECT_EQ(signatures.back().second.get<std::string>("keyid"), KeyIdOf(RawKey(mPublicKeys[1])));
    const AnswerVerdict verdict = Verify(mPublicKeys, mNow, 2);
    EXPECT_TRUE(verdict.accepted) << verdict.refusal;
}

struct ExpectCase {
    const char* name;
    std::vector<std::string> signKeys; // key files in the keys folder
    std::vector<int> expected; // indexes of the test's public keys; -1 for a text that is no key
    bool publishes;
    // An earlier version's answer signed by a.pem is replaced, issued this long after now.
    std::optional<std::chrono::seconds> replacedAhead = std::nullopt;
    const char* reason = ""; // in the refusal
};

void PrintTo(const ExpectCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

class ExpectedKeyTest : public ReleaseSigningTest, public ::testing::WithParamInterface<ExpectCase> {};

TEST_P(ExpectedKeyTest, PublishesOnlyWhatVerifies)
{
    std::string replaced;
    if (GetParam().replacedAhead) {
        Release earlier = mRelease;
        earlier.version = "2.0.0";
        earlier.signKeys = {KeyFile("a.pem")};
        ReleasePublisher(earlier, mNow + *GetParam().replacedAhead).Publish();
        replaced = TestSupport::ReadFile(AnswerPath());
    }
    for (const std::string& file : GetParam().signKeys) {
        mRelease.signKeys.push_back(KeyFile(file));
    }
    for (int index : GetParam().expected) {
        mRelease.expectedPublicKeys.push_back(index < 0 ? "bm90IGEga2V5" : mPublicKeys[static_cast<std::size_t>(index)]);
    }
    if (GetParam().publishes) {
        EXPECT_NO_THROW(ReleasePublisher(mRelease, mNow).Publish());
        EXPECT_EQ(PublishedEntry().get<std::string>("version"), "2.0.1");
        return;
    }
    try {
        ReleasePublisher(mRelease, mNow).Publish();
        ADD_FAILURE() << "published";
    } catch (const PublishError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(ReleasePublisher::ReleaseFolder(mRelease))) << "nothing written";
    if (GetParam().replacedAhead) {
        EXPECT_EQ(TestSupport::ReadFile(AnswerPath()), replaced);
    } else {
        EXPECT_TRUE(fs::is_empty(mOutput.Path())) << "nothing written";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpectedKeyTest, ::testing::Values(
    ExpectCase{"SigningKey", {"a.pem"}, {0}, true},
    ExpectCase{"BothSigningKeys", {"a.pem", "b.pem"}, {1, 0}, true},
    ExpectCase{"OtherKey", {"a.pem"}, {1}, false},
    ExpectCase{"OneOfTwoMissing", {"a.pem"}, {0, 1}, false},
    ExpectCase{"NotAKey", {"a.pem"}, {-1}, false},
    ExpectCase{"Unsigned", {}, {0}, false},
    ExpectCase{"MissingKeyFile", {"none.pem"}, {}, false},
    ExpectCase{"ReplacesAnOlderAnswer", {"a.pem"}, {0}, true, std::chrono::seconds(-1)},
    ExpectCase{"ReplacesOneOfTheSameSecond", {"a.pem"}, {0}, true, std::chrono::seconds(0)},
    ExpectCase{"ClockASecondBehind", {"b.pem"}, {}, false, std::chrono::seconds(1),
               "for myproduct that this one replaces, \""},
    ExpectCase{"ClockDaysBehind", {"a.pem"}, {0}, false, std::chrono::seconds(2 * 86400 + 3 * 3600 + 5),
               "was issued at 2026-12-03T15:00:05Z; this one would be issued at 2026-12-01T12:00:00Z, "
               "2 d 3 h 0 min 5 s earlier"},
    ExpectCase{"ClockBehindUnsigned", {}, {}, true, std::chrono::seconds(3600)}),
    [](const ::testing::TestParamInfo<ExpectCase>& info) { return std::string(info.param.name); });

TEST_F(ReleaseSigningTest, ResignMovesTheDatesAndLeavesTheFiles)
{
    mRelease.signKeys = {KeyFile("a.pem")};
    ReleasePublisher(mRelease, mNow).Publish();
    const fs::path installer = ReleasePublisher::ReleaseFolder(mRelease) / "setup-2.0.exe";
    const std::time_t written = fs::last_write_time(installer);
    const pt::ptree before = PublishedEntry();

    Release resign;
    resign.sku = "myproduct";
    resign.version = "2.0.1";
    resign.outputFolder = mOutput.Path().string();
    resign.signKeys = {KeyFile("a.pem")};
    resign.validDays = 30;
    resign.expectedPublicKeys = {mPublicKeys[0]};
    const UtcSeconds later = At("2027-02-25T08:00:00Z");
    ReleaseResigner resigner(resign, later);
    resigner.Resign();
    EXPECT_EQ(resigner.Expiry(), "2027-03-27T08:00:00Z");

    const AnswerVerdict verdict = Verify({mPublicKeys[0]}, later);
    ASSERT_TRUE(verdict.accepted) << verdict.refusal;
    EXPECT_EQ(verdict.manifest.issued, "2027-02-25T08:00:00Z");
    EXPECT_EQ(verdict.manifest.product_id, "mp-7") << "kept from the published answer";
    pt::ptree after = PublishedEntry();
    EXPECT_NE(after.get<std::string>("signed.payload"), before.get<std::string>("signed.payload"));
    after.erase("signed");
    pt::ptree unsigned_before = before;
    unsigned_before.erase("signed");
    EXPECT_EQ(after, unsigned_before) << "only the signature changes";
    EXPECT_EQ(TestSupport::ReadFile(installer), std::string(1234, 'i'));
    EXPECT_EQ(fs::last_write_time(installer), written);
}

struct ResignRefusal {
    const char* name;
    void (*spoil)(Release& ioResign, const fs::path& inReleaseFolder);
    std::chrono::seconds after = std::chrono::hours(1); // from the publication to the re-signing
};

void PrintTo(const ResignRefusal& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

class ResignRefusalTest : public ReleaseSigningTest, public ::testing::WithParamInterface<ResignRefusal> {};

TEST_P(ResignRefusalTest, LeavesTheAnswer)
{
    mRelease.signKeys = {KeyFile("a.pem")};
    ReleasePublisher(mRelease, mNow).Publish();
    const std::string answer = TestSupport::ReadFile(AnswerPath());
    Release resign;
    resign.sku = "myproduct";
    resign.version = "2.0.1";
    resign.outputFolder = mOutput.Path().string();
    resign.signKeys = {KeyFile("a.pem")};
    GetParam().spoil(resign, ReleasePublisher::ReleaseFolder(mRelease));
    EXPECT_THROW(ReleaseResigner(resign, mNow + GetParam().after).Resign(), PublishError);
    EXPECT_EQ(TestSupport::ReadFile(AnswerPath()), answer);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResignRefusalTest, ::testing::Values(
    ResignRefusal{"ChangedInstaller",
                  [](Release&, const fs::path& f) { TestSupport::WriteFile(f / "setup-2.0.exe", std::string(1234, 'x')); }},
    ResignRefusal{"ShorterComponent", [](Release&, const fs::path& f) { TestSupport::WriteFile(f / "fx.pack", "c"); }},
    ResignRefusal{"MissingComponent", [](Release&, const fs::path& f) { fs::remove(f / "fx.pack"); }},
    ResignRefusal{"OtherVersion", [](Release& r, const fs::path&) { r.version = "2.0.0"; }},
    ResignRefusal{"OtherProduct", [](Release& r, const fs::path&) { r.sku = "nothing-here"; }},
    ResignRefusal{"WrongExpectedKey", [](Release& r, const fs::path&) {
                      r.expectedPublicKeys = {kEncryptedKeyPublic}; }},
    ResignRefusal{"ClockBehind", [](Release&, const fs::path&) {}, std::chrono::seconds(-1)}),
    [](const ::testing::TestParamInfo<ResignRefusal>& info) { return std::string(info.param.name); });

TEST_F(ReleaseSigningTest, ExpectedKeysVerifyAsAUserHoldingTheReplacedAnswer)
{
    mRelease.signKeys = {KeyFile("a.pem")};
    ReleasePublisher(mRelease, mNow).Publish();
    const std::string text = TestSupport::ReadFile(AnswerPath());
    mRelease.expectedPublicKeys = {mPublicKeys[0]};
    EXPECT_NO_THROW(CheckExpectedKeys(text, mRelease, mNow, mNow));
    try {
        CheckExpectedKeys(text, mRelease, mNow, mNow + std::chrono::seconds(1));
        ADD_FAILURE() << "accepted below the replaced answer";
    } catch (const PublishError& e) {
        EXPECT_NE(std::string(e.what()).find("older than the last accepted answer"), std::string::npos) << e.what();
    }
}

TEST(DurationText, LeavesOutLeadingZeroUnits)
{
    EXPECT_EQ(DurationText(std::chrono::seconds(45)), "45 s");
    EXPECT_EQ(DurationText(std::chrono::seconds(60)), "1 min 0 s");
    EXPECT_EQ(DurationText(std::chrono::seconds(3 * 3600 + 7)), "3 h 0 min 7 s");
    EXPECT_EQ(DurationText(std::chrono::seconds(400 * 86400 + 59)), "400 d 0 h 0 min 59 s");
}

TEST_F(ReleaseSigningTest, GeneratedKeysAreNewPrivateFiles)
{
    const std::string key = KeyFile("a.pem");
    EXPECT_EQ(PublicKeyOfFile(key, std::nullopt), mPublicKeys[0]);
    EXPECT_EQ(RawKey(mPublicKeys[0]).size(), 32u);
    EXPECT_NE(mPublicKeys[0], mPublicKeys[1]);
#ifndef _WIN32
    EXPECT_EQ(fs::status(key).permissions(), fs::owner_read | fs::owner_write);
#endif
    const std::string pem = TestSupport::ReadFile(key);
    EXPECT_EQ(pem.rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);
    EXPECT_THROW(GenerateKeyFile(key, std::nullopt), PublishError);
    EXPECT_EQ(TestSupport::ReadFile(key), pem) << "never overwritten";
}

TEST_F(ReleaseSigningTest, EncryptedKeysNeedTheirPassphrase)
{
    TestSupport::WriteFile(mKeys.Path() / "enc.pem", kEncryptedKeyPem);
    const std::string generated = GenerateKeyFile(KeyFile("gen.pem"), std::string("other words"));
    EXPECT_EQ(TestSupport::ReadFile(KeyFile("gen.pem")).rfind("-----BEGIN ENCRYPTED PRIVATE KEY-----", 0), 0u);

    EXPECT_EQ(PublicKeyOfFile(KeyFile("enc.pem"), std::string("right-words")), kEncryptedKeyPublic);
    EXPECT_EQ(PublicKeyOfFile(KeyFile("gen.pem"), std::string("other words")), generated);
    for (const std::optional<std::string>& wrong : {std::optional<std::string>("wrong-words"),
                                                    std::optional<std::string>(), std::optional<std::string>("")}) {
        try {
            PublicKeyOfFile(KeyFile("enc.pem"), wrong);
            ADD_FAILURE() << "read with " << wrong.value_or("no passphrase");
        } catch (const PublishError& e) {
            EXPECT_EQ(std::string(e.what()).find("wrong-words"), std::string::npos) << "the passphrase is not shown";
        }
    }

    mRelease.signKeys = {KeyFile("enc.pem")};
    mRelease.signKeyPassphrase = "right-words";
    mRelease.expectedPublicKeys = {kEncryptedKeyPublic};
    EXPECT_NO_THROW(ReleasePublisher(mRelease, mNow).Publish());
    mRelease.overwrite = true;
    mRelease.signKeyPassphrase = "wrong-words";
    EXPECT_THROW(ReleasePublisher(mRelease, mNow).Publish(), PublishError);
}

TEST(PublishCommand, ReadsTheSigningOptions)
{
    const std::vector<std::string> base{"--sku", "s", "--version", "1.0", "--out", "o"};
    const auto with = [&](std::vector<std::string> inMore) {
        std::vector<std::string> arguments = base;
        arguments.insert(arguments.end(), inMore.begin(), inMore.end());
        return arguments;
    };
    const PublishCommand signedRelease = ParsePublishCommand(with({"--installer", "a.exe", "--base-url", "http://h",
                                                                   "--sign-key", "a.pem", "--sign-key", "b.pem",
                                                                   "--valid-days", "30", "--expect-public-key", "K"}));
    EXPECT_EQ(signedRelease.action, PublishAction::Publish);
    EXPECT_EQ(signedRelease.release.signKeys, (std::vector<std::string>{"a.pem", "b.pem"}));
    EXPECT_EQ(signedRelease.release.validDays, 30);
    EXPECT_EQ(signedRelease.release.expectedPublicKeys, std::vector<std::string>{"K"});

    const PublishCommand resign = ParsePublishCommand(with({"--resign", "--sign-key", "a.pem"}));
    EXPECT_TRUE(resign.release.resign) << "needs no installer or base URL";
    EXPECT_EQ(ParsePublishCommand({"--sku", "s", "--help"}).action, PublishAction::Help);
    const PublishCommand generate = ParsePublishCommand({"--generate-key", "k.pem"});
    EXPECT_EQ(generate.action, PublishAction::GenerateKey);
    EXPECT_EQ(generate.keyFile, "k.pem");
    EXPECT_EQ(ParsePublishCommand({"--print-public-key", "k.pem"}).action, PublishAction::PrintPublicKey);

    const std::vector<std::vector<std::string>> refused{
        with({"--resign"}),
        with({"--installer", "a", "--base-url", "b", "--expect-public-key", "K"}),
        with({"--installer", "a", "--base-url", "b", "--valid-days", "0"}),
        with({"--installer", "a", "--base-url", "b", "--valid-days", "9x"}),
        with({"--installer", "a", "--base-url", "b", "--valid-days", "99999999999"}),
        {"--generate-key"},
        {"--generate-key", "k.pem", "--sku", "s"},
    };
    for (const auto& arguments : refused) {
        EXPECT_THROW(ParsePublishCommand(arguments), PublishError) << arguments.back();
    }
}
