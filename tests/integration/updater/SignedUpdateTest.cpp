// Whole runs of an updater built to trust two test keys, against trees that
// updater-publish signed, and against answers and files changed afterwards.
#include "tests/integration/updater/UpdaterFixture.h"

#include "tools/publish/ReleasePublisher.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace fs = boost::filesystem;
using namespace UpdaterTests;
using Corvane::Publish::Release;
using Corvane::Publish::ReleasePublisher;

namespace {

std::string TestKey(const char* inName)
{
    return std::string(FIXTURES_DIR "/signing/test-key-") + inName + ".pem";
}

// What the tree is signed with, what is changed after publishing, and what
// the updater must then do.
struct SignedCase {
    const char* name;
    std::vector<std::string> keys; // test keys signing the release
    std::function<void(const fs::path& inAnswer, const fs::path& inInstaller)> change;
    std::string refusal; // empty: the update completes; "-": fails without a refusal line
    bool signedProgram = true; // false: the default build, trusting no key
    int expiredHoursAgo = 0; // the manifest's expiry, that long before now (0: valid for 90 days)
    const char* otherSku = nullptr; // the entry of this sku's release, signed for another sku
};

void PrintTo(const SignedCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

void Edit(const fs::path& inFile, const std::string& inFrom, const std::string& inTo)
{
    const std::string text = TestSupport::ReadFile(inFile);
    ASSERT_NE(text.find(inFrom), std::string::npos) << inFrom << " in " << text;
    TestSupport::WriteFile(inFile, boost::replace_first_copy(text, inFrom, inTo));
}

// The first base64 digit of the payload, changed: the signed bytes differ.
void FlipPayload(const fs::path& inAnswer)
{
    std::string text = TestSupport::ReadFile(inAnswer);
    const std::size_t at = text.find("\"payload\": \"");
    ASSERT_NE(at, std::string::npos) << text;
    char& digit = text[at + 12];
    digit = digit == 'e' ? 'f' : 'e';
    TestSupport::WriteFile(inAnswer, text);
}

const std::vector<SignedCase>& Cases()
{
    static const std::vector<SignedCase> cases = {
        {"SignedByTheFirstKey", {"a"}, nullptr, ""},
        {"SignedByTheSecondKey", {"b"}, nullptr, ""},
        {"SignedByBoth", {"a", "b"}, nullptr, ""},
        {"Unsigned", {}, nullptr, "unsigned"},
        {"SignedByAnUntrustedKey", {"c"}, nullptr, "too few trusted signatures"},
        {"AnswerChangedBesideAnIntactPayload", {"a"},
         [](const fs::path& inAnswer, const fs::path&) { Edit(inAnswer, "\"2.0.0\"", "\"2.0.1\""); },
         "version differs from the signed manifest"},
        {"PayloadByteFlipped", {"a"}, [](const fs::path& inAnswer, const fs::path&) { FlipPayload(inAnswer); },
         "bad signature"},
        {"SignedMemberRemoved", {"a"},
         [](const fs::path& inAnswer, const fs::path&) {
             std::string text = TestSupport::ReadFile(inAnswer);
             const std::size_t at = text.find(",\n            \"signed\"");
             ASSERT_NE(at, std::string::npos) << text;
             const std::size_t end = text.find("}\n        }", at);
             ASSERT_NE(end, std::string::npos) << text;
             TestSupport::WriteFile(inAnswer, text.erase(at, end + 2 - at));
         },
         "unsigned"},
        {"InstallerChangedInTheTree", {"a"},
         [](const fs::path&, const fs::path& inInstaller) { Edit(inInstaller, "#!", "#?"); }, "-"},
        {"SignedTreeTakenByABuildWithoutKeys", {"a"}, nullptr, "", false},
        // A clock that runs ahead: a day of grace after the expiry.
        {"Expired23HoursAgo", {"a"}, nullptr, "", true, 23},
        {"Expired25HoursAgo", {"a"}, nullptr, "expired", true, 25},
        {"AnotherSkusManifest", {"a"}, nullptr, "other product", true, 0, "another-product"},
        {"ExtraUnsignedComponent", {"a"},
         [](const fs::path& inAnswer, const fs::path&) {
             Edit(inAnswer, "\"signed\"",
                  "\"components\": [{\"name\": \"extra\", \"kind\": \"addon\", \"hash\": \"h\", "
                  "\"version\": \"1.0\", \"permalink\": \"http://127.0.0.1:1/extra.bin\", \"size\": \"3\", "
                  "\"checksum\": \"00000000000000000000000000000000\"}],\n            \"signed\"");
         },
         "components differs from the signed manifest"},
    };
    return cases;
}

} // namespace

class SignedUpdateTest : public UpdaterFixture, public ::testing::WithParamInterface<SignedCase>
{
protected:
    // Publishes the case's release; returns the answer's path.
    fs::path PublishSigned(const std::string& inSku, const SignedCase& inCase)
    {
        Release release;
        release.sku = inSku;
        release.version = "2.0.0";
        release.installer = MakeInstaller(inSku + "-setup.exe").string();
        release.outputFolder = sServed->Path().string();
        release.baseUrl = sNginx->HttpUrl("");
        for (const std::string& key : inCase.keys) {
            release.signKeys.push_back(TestKey(key.c_str()));
        }
        Corvane::UpdateManager::UtcSeconds now = Corvane::UpdateManager::UtcNow();
        if (inCase.expiredHoursAgo > 0) {
            release.validDays = 1;
            now -= std::chrono::hours(24 + inCase.expiredHoursAgo);
        }
        if (inCase.otherSku == nullptr) {
            return ReleasePublisher(release, now).Publish();
        }
        // Signed for the other sku, served as this one's answer.
        release.sku = inCase.otherSku;
        const fs::path other = ReleasePublisher(release, now).Publish();
        release.sku = inSku;
        const fs::path answer = ReleasePublisher::AnswerPath(release);
        fs::create_directories(answer.parent_path());
        TestSupport::WriteFile(answer, boost::replace_all_copy(TestSupport::ReadFile(other),
                                                               "\"product_sku\": \"" + std::string(inCase.otherSku),
                                                               "\"product_sku\": \"" + inSku));
        return answer;
    }

    fs::path PublishedInstaller(const std::string& inSku) const
    {
        return sServed->Path() / "files" / inSku / "2.0.0" / (inSku + "-setup.exe");
    }

    bool InstallerAsked(const std::string& inSku) const
    {
        for (const auto& request : sNginx->Requests()) {
            if (request.get<std::string>("uri").find("/files/" + inSku + "/") != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

TEST_P(SignedUpdateTest, OnlyWhatTheTrustedKeysSignedRuns)
{
    const SignedCase& signedCase = GetParam();
    const std::string sku = std::string("signed-") + signedCase.name;
    const fs::path answer = PublishSigned(sku, signedCase);
    if (signedCase.change) {
        signedCase.change(answer, PublishedInstaller(sku));
    }
    if (signedCase.signedProgram) {
        mProgram = UPDATER_SIGNED_TEST_BINARY_PATH;
    }

    auto updater = StartUpdater(sku, sNginx->HttpUrl(""), {{"XDG_STATE_HOME", (mHome.Path() / "state").string()}});
    ASSERT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();

    const std::string refusalLine = "Refused the answer for " + sku + ": ";
    if (signedCase.refusal.empty()) {
        EXPECT_EQ(InstallerRuns().size(), 1u) << Log();
        ExpectRelaunched(false);
        EXPECT_EQ(Log().find(refusalLine), std::string::npos);
        return;
    }
    EXPECT_TRUE(InstallerRuns().empty());
    ExpectRelaunched(true);
    EXPECT_TRUE(DownloadsEmpty());
    if (signedCase.refusal != "-") {
        EXPECT_NE(Log().find("| error   | " + refusalLine + signedCase.refusal + "\n"), std::string::npos) << Log();
        EXPECT_FALSE(InstallerAsked(sku)) << "nothing of a refused answer is downloaded";
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, SignedUpdateTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SignedCase>& inInfo) {
                             return std::string(inInfo.param.name);
                         });
