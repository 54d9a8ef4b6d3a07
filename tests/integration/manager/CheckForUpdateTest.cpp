/*
 * Runs CheckForUpdate against a local resources site and checks the CheckResult it returns. A test
 * publishes an answer for its own sku with Serve, builds a request with Request or SignedRequest,
 * and reads the result, the site's request log or the saved trust state. The site is shared by a
 * whole suite, so skus must not be reused between tests that look at requests. The trust state is
 * kept per test, in a temporary folder named by XDG_STATE_HOME. No installer is published, since a
 * check only reads the answer.
 */
#include "Corvane/UpdateManager/CheckForUpdate.h"

#include "tests/integration/manager/ManagerTestSupport.h"
#include "tests/support/NginxServer.h"
#include "tests/unit/updatemanager/trust/TrustTestSupport.h"
#include "Corvane/UpdateManager/Base64.h"
#include "updatemanager/src/trust/TrustStateStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
using namespace Corvane::UpdateManager;
using ManagerTest::Entry;
using ManagerTest::ResourcesAnswer;
using ManagerTest::ResourcesSite;

namespace {

// An entry for 2.1.0 of the sku with its signed manifest; inEntryVersion is
// what the unsigned part of the entry says.
std::string SignedEntry(const std::string& inSku, const std::string& inEntryVersion, bool inWithSigned)
{
    // Filler digests of the right length, 32 and 64 hex digits; they belong to no real file.
    const std::string md5(32, 'a');
    const std::string sha256(64, 'b');
    // The refusal cases depend on this version and issue time: a floor issued later than
    // 2026-12-01T12:00:00Z makes the manifest a replay, and an installed version above 2.1.0 puts
    // it below the floor.
    const std::string manifest =
        "{\"format\":1,\"type\":\"soft\",\"sku\":\"" + inSku + "\",\"product_id\":\"\",\"platform\":\"windows\","
        "\"version\":\"2.1.0\",\"issued\":\"2026-12-01T12:00:00Z\",\"expires\":\"2099-01-01T00:00:00Z\","
        "\"installer\":{\"name\":\"" + inSku + ".exe\",\"size\":10,\"sha256\":\"" + sha256 + "\",\"md5\":\"" + md5 +
        "\"},\"components\":[]}";
    // Repeats the manifest's size and digests, so that inEntryVersion is the one thing that can
    // make entry and manifest disagree.
    std::string members = "\"size\": 10, \"checksum\": \"" + md5 + "\", \"sha256\": \"" + sha256 + "\"";
    if (inWithSigned) {
        members += ", \"signed\": " + TrustTestSupport::JsonText(TrustTestSupport::Envelope(manifest, {&TrustTestSupport::MakerKey()}));
    }
    return Entry(inSku, inEntryVersion, "http://example.test/" + inSku + ".exe", members);
}

} // namespace

class CheckForUpdateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { sSite = std::make_unique<ResourcesSite>(); }
    static void TearDownTestSuite() { sSite.reset(); }

    CheckForUpdateTest() : mStateEnvironment("XDG_STATE_HOME", mState.Path().c_str()) {}

    // The path must match what the check asks for, including the platform word; a sku without a
    // served answer gives an "invalid response" error.
    static void Serve(const std::string& inSku, const std::vector<std::string>& inEntries)
    {
        sSite->Put("api/resources/soft/" + inSku + "/windows/latest", ResourcesAnswer(inEntries));
    }

    // With the default "0.0" as the installed version, a published 2.1.0 counts as an update.
    static CheckRequest Request(const std::string& inSku, const std::string& inInstalled = "0.0")
    {
        CheckRequest request;
        request.sku = inSku;
        request.installedVersion = inInstalled;
        request.serverUrl = sSite->Url();
        return request;
    }

    // Trusts the key that SignedEntry signs with. Setting trustedKeys is what makes a signature
    // required: the same unsigned entry passes with Request and is refused here.
    static CheckRequest SignedRequest(const std::string& inSku)
    {
        CheckRequest request = Request(inSku);
        request.trustedKeys = EncodeBase64(TrustTestSupport::MakerKey().RawPublicKey());
        return request;
    }

    // Opens the default folder, as the check does, so a test can seed a floor before the check and
    // read what it left behind.
    static TrustStateStore Store() { return TrustStateStore(TrustStateStore::DefaultFolder()); }

    static std::unique_ptr<ResourcesSite> sSite;
    // Must stay declared before mStateEnvironment: the constructor takes this folder's path for
    // the variable, and members are destroyed in reverse order, so the folder outlives the
    // setting.
    TestSupport::TempDir mState;
    TestSupport::ScopedEnvironment mStateEnvironment;
    TestSupport::LogCapture mLog;
};

std::unique_ptr<ResourcesSite> CheckForUpdateTest::sSite;

struct VersionCase {
    const char* installed;
    bool updateAvailable;
};

TEST_F(CheckForUpdateTest, TheServersVersionIsComparedWithTheInstalledOne)
{
    Serve("compared", {Entry("compared", "2.1.0", "http://example.test/compared.exe",
                             "\"size\": 4096, \"release_notes_html\": \"<p>New</p>\"")});
    // An equal version is no update, and neither is a newer installed one (3.0 against 2.1.0).
    // Text that is no version, such as "not_installed", counts as older. The server's version and
    // details are reported in each case, update or not.
    for (const VersionCase& versions : {VersionCase{"0.0", true}, VersionCase{"2.0.9", true},
                                        VersionCase{"2.1.0", false}, VersionCase{"3.0", false},
                                        VersionCase{"not_installed", true}}) {
        SCOPED_TRACE(versions.installed);
        const CheckResult result = CheckForUpdate(Request("compared", versions.installed));

        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.updateAvailable, versions.updateAvailable);
        EXPECT_EQ(result.latestVersion, "2.1.0");
        EXPECT_EQ(result.size, 4096u);
        EXPECT_EQ(result.permalink, "http://example.test/compared.exe");
        EXPECT_EQ(result.releaseNotes, std::optional<std::string>("<p>New</p>"));
        EXPECT_FALSE(result.isSigned);
    }
}

TEST_F(CheckForUpdateTest, TheRequestIsTheUpdatersOwnWithTheHostsHeaders)
{
    Serve("asked", {Entry("asked", "1.5", "http://example.test/asked.exe")});
    CheckRequest request = Request("asked");
    request.headers = {{ResourcesSite::kAffinityHeader, "blue-7"}};

    const CheckResult result = CheckForUpdate(request);

    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.releaseNotes, std::nullopt);
    const auto requests = sSite->RequestsFor("/api/resources/soft/asked/windows/latest", 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].get<std::string>("method"), "GET");
    // The log names the header in the style of nginx variables, in lower case with underscores for
    // hyphens.
    EXPECT_EQ(requests[0].get<std::string>("http_x_affinity"), "blue-7");
}

TEST_F(CheckForUpdateTest, AnAnswerWithoutAUsableEntryIsAnError)
{
    // Two kinds of failure are told apart: an answer that can be read but has no entry with this
    // sku and a real version, and one that cannot be read at all, such as the JSON cut off for
    // "broken".
    Serve("empty", {});
    Serve("other", {Entry("someone-else", "2.0", "http://example.test/x.exe")});
    Serve("noversion", {Entry("noversion", "latest", "http://example.test/x.exe")});
    sSite->Put("api/resources/soft/broken/windows/latest", "{\"resources\": [");

    EXPECT_EQ(CheckForUpdate(Request("empty")).error, "No usable entry for empty in the answer.");
    EXPECT_EQ(CheckForUpdate(Request("other")).error, "No usable entry for other in the answer.");
    EXPECT_EQ(CheckForUpdate(Request("noversion")).error, "No usable entry for noversion in the answer.");
    // Nothing was published for this sku, and the result is the same error as for broken JSON.
    EXPECT_EQ(CheckForUpdate(Request("missing")).error,
              "Could not get product information for missing: invalid response.");
    const CheckResult broken = CheckForUpdate(Request("broken"));
    EXPECT_EQ(broken.error, "Could not get product information for broken: invalid response.");
    EXPECT_FALSE(broken.updateAvailable);
}

TEST_F(CheckForUpdateTest, AServerThatCannotBeReachedIsAnError)
{
    CheckRequest request = Request("down");
    // A free port has no listener, so the connection itself fails, which has its own message.
    request.serverUrl = "http://127.0.0.1:" + std::to_string(TestSupport::FreePort("127.0.0.1"));

    const CheckResult result = CheckForUpdate(request);

    EXPECT_EQ(result.error, "Could not connect to resources server.");
    EXPECT_FALSE(result.updateAvailable);
    EXPECT_EQ(result.latestVersion, "");
}

TEST_F(CheckForUpdateTest, UnusableKeysAskNothing)
{
    CheckRequest request = SignedRequest("keys");
    // One key can never supply two signatures, so the threshold is rejected up front.
    request.signatureThreshold = 2;
    EXPECT_EQ(CheckForUpdate(request).error, "The trusted keys or their threshold are not usable.");
    request = Request("keys");
    request.trustedKeys = "not-a-key";
    EXPECT_EQ(CheckForUpdate(request).error, "The trusted keys or their threshold are not usable.");
    // The keys are checked before the server is asked. No other test uses this sku, so an empty
    // log proves it.
    EXPECT_TRUE(sSite->RequestsFor("/api/resources/soft/keys/windows/latest").empty());
}

TEST_F(CheckForUpdateTest, ASignedAnswerIsTakenAndMovesTheProductsFloor)
{
    Serve("signed", {SignedEntry("signed", "2.1.0", true)});
    CheckRequest request = SignedRequest("signed");
    // The affinity is part of the key the state is saved under, next to type and sku.
    request.affinity = "blue-7";

    const CheckResult result = CheckForUpdate(request);

    EXPECT_EQ(result.error, "");
    EXPECT_TRUE(result.isSigned);
    EXPECT_TRUE(result.updateAvailable);
    EXPECT_EQ(result.latestVersion, "2.1.0");
    EXPECT_EQ(Store().Load({"soft", "signed", "blue-7"}).issued, "2026-12-01T12:00:00Z");
    EXPECT_EQ(Store().Load({"soft", "signed", ""}).issued, "") << "another affinity's state is its own";
}

// The name becomes both the test's name and the end of its sku, so it must be unique and limited
// to characters GoogleTest accepts. The floor is the state saved before the check, and the refusal
// is the text expected after the sku in the error.
struct RefusedCase {
    const char* name;
    std::string entryVersion;
    bool withSigned;
    TrustFloor floor;
    std::string refusal;
};

class CheckForUpdateRefusalTest : public CheckForUpdateTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(CheckForUpdateRefusalTest, ARefusedAnswerGivesTheUpdatersReason)
{
    const RefusedCase& refused = GetParam();
    const std::string sku = std::string("refused-") + refused.name;
    Serve(sku, {SignedEntry(sku, refused.entryVersion, refused.withSigned)});
    // Saved under an empty affinity because SignedRequest sets none; under another key the check
    // would not see this floor.
    Store().Save({"soft", sku, ""}, refused.floor);

    const CheckResult result = CheckForUpdate(SignedRequest(sku));

    EXPECT_EQ(result.error, "Refused the answer for " + sku + ": " + refused.refusal);
    EXPECT_EQ(mLog.Count(result.error), 1u);
    EXPECT_FALSE(result.updateAvailable);
    EXPECT_FALSE(result.isSigned);
    // A refusal leaves the saved floor alone: Replayed still holds 2026-12-02T00:00:00Z, and
    // Unsigned still holds an empty time.
    EXPECT_EQ(Store().Load({"soft", sku, ""}).issued, refused.floor.issued);
}

// Each case breaks one rule. Replayed has a floor twelve hours after the manifest's issue time.
// BelowInstalled takes its 3.0 from the saved state, since the request itself says 0.0 is
// installed, which shows that the state alone can refuse an answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, CheckForUpdateRefusalTest,
    ::testing::Values(RefusedCase{"Unsigned", "2.1.0", false, {}, "unsigned"},
                      RefusedCase{"EntryDiffers", "2.2.0", true, {}, "version differs from the signed manifest"},
                      RefusedCase{"Replayed", "2.1.0", true, {"2026-12-02T00:00:00Z", ""},
                                  "older than the last accepted answer"},
                      RefusedCase{"BelowInstalled", "2.1.0", true, {"", "3.0"}, "below the installed version 3.0"}),
    [](const ::testing::TestParamInfo<RefusedCase>& inInfo) { return std::string(inInfo.param.name); });
