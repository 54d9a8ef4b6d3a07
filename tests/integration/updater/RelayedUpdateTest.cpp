// The updater built to trust the test keys, with a man in the middle on plain
// HTTP: answers and files pass through a relay that may change them on the way.
#include "tests/integration/updater/UpdaterFixture.h"

#include "tests/support/RewritingRelay.h"
#include "tools/publish/ReleasePublisher.h"
#include "updatemanager/src/download/FileChecksum.h"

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

// One published version, as the relay sees it.
struct Published {
    std::string answerPath;    // request path of the answer
    std::string installerPath; // request path of the installer
    fs::path answer;           // the answer in the served tree
    fs::path installer;        // the installer in the served tree
};

std::string Replaced(const std::string& inText, const std::string& inFrom, const std::string& inTo)
{
    EXPECT_NE(inText.find(inFrom), std::string::npos) << inFrom << " in " << inText;
    return boost::replace_first_copy(inText, inFrom, inTo);
}

// The answer's entry made to describe inFile instead of inPublished's installer;
// the signed payload is left as it is.
std::string DescribingOther(const Published& inPublished, const fs::path& inFile)
{
    namespace Um = Corvane::UpdateManager;
    const Um::Checksums was = Um::ComputeFileChecksums(inPublished.installer);
    const Um::Checksums now = Um::ComputeFileChecksums(inFile);
    std::string text = TestSupport::ReadFile(inPublished.answer);
    text = Replaced(text, "\"size\": " + std::to_string(Um::FileSizeOrZero(inPublished.installer)) + ",",
                    "\"size\": " + std::to_string(Um::FileSizeOrZero(inFile)) + ",");
    text = Replaced(text, was.md5, now.md5);
    return Replaced(text, was.sha256, now.sha256);
}

} // namespace

class RelayedUpdateTest;

// What the man in the middle does, and what the updater must then do.
struct RelayCase {
    const char* name;
    // Sets the relay's rewrites for the last run (earlier runs may come first).
    std::function<void(RelayedUpdateTest&, const std::string& inSku, const Published&)> attack;
    std::string refusal; // empty: the update completes; "-": fails without a refusal line
};

void PrintTo(const RelayCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

class RelayedUpdateTest : public UpdaterFixture, public ::testing::WithParamInterface<RelayCase>
{
public:
    // Publishes inVersion, signed by key a, issued inAgeSeconds ago, with
    // permalinks through the relay.
    Published PublishVersion(const std::string& inSku, const std::string& inVersion, int inAgeSeconds)
    {
        Release release;
        release.sku = inSku;
        release.version = inVersion;
        release.installer = MakeInstaller(inSku + "-setup.exe").string();
        release.outputFolder = sServed->Path().string();
        release.baseUrl = mRelay->Url("");
        release.signKeys.push_back(FIXTURES_DIR "/signing/test-key-a.pem");
        const auto issued = Corvane::UpdateManager::UtcNow() - std::chrono::seconds(inAgeSeconds);
        Published published;
        published.answer = ReleasePublisher(release, issued).Publish();
        published.installer = ReleasePublisher::ReleaseFolder(release) / (inSku + "-setup.exe");
        published.answerPath = RequestPath(published.answer);
        published.installerPath = RequestPath(published.installer);
        return published;
    }

    fs::path PaddedInstaller(const std::string& inName, std::size_t inSize) { return MakeInstaller(inName, inSize); }

    // One whole run through the relay; the records of earlier runs are cleared first.
    void RunUpdater(const std::string& inSku)
    {
        mFirstOfRun = mRelay->Requests().size();
        fs::remove(mInstallerRecord);
        fs::remove(mProductRecord);
        auto updater = StartUpdater(inSku, mRelay->Url(""), {{"XDG_STATE_HOME", (mHome.Path() / "state").string()}});
        ASSERT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();
    }

    // A run that installs: the installer ran once and the product came back without the flag.
    void ExpectInstalled()
    {
        EXPECT_EQ(InstallerRuns().size(), 1u) << Log();
        ExpectRelaunched(false);
    }

    // Whether the last run asked for inPath.
    bool Relayed(const std::string& inPath) const
    {
        const std::vector<std::string> targets = mRelay->Requests();
        for (std::size_t i = mFirstOfRun; i < targets.size(); ++i) {
            if (targets[i].rfind(inPath, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    TestSupport::RewritingRelay& Relay() { return *mRelay; }

protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        mRelay = std::make_unique<TestSupport::RewritingRelay>(sNginx->HttpUrl(""));
        mProgram = UPDATER_SIGNED_TEST_BINARY_PATH;
    }

    static std::string RequestPath(const fs::path& inServed)
    {
        return "/" + fs::relative(inServed, sServed->Path()).generic_string();
    }

    std::unique_ptr<TestSupport::RewritingRelay> mRelay;
    std::size_t mFirstOfRun = 0; // the relay's first request of the last run
};

namespace {

const std::vector<RelayCase>& Cases()
{
    static const std::vector<RelayCase> cases = {
        {"PassedThrough", nullptr, ""},
        {"OwnInstallerWithItsSizeAndHashesInTheEntry",
         [](RelayedUpdateTest& ioTest, const std::string& inSku, const Published& inPublished) {
             const fs::path own = ioTest.PaddedInstaller(inSku + "-own.exe", 8000);
             const std::string answer = DescribingOther(inPublished, own);
             const std::string bytes = TestSupport::ReadFile(own);
             ioTest.Relay().SetRewrite(inPublished.answerPath, [answer](const std::string&) { return answer; });
             ioTest.Relay().SetRewrite(inPublished.installerPath, [bytes](const std::string&) { return bytes; });
         },
         "size differs from the signed manifest"},
        {"InstallerBytesRewritten",
         [](RelayedUpdateTest& ioTest, const std::string&, const Published& inPublished) {
             ioTest.Relay().SetRewrite(inPublished.installerPath, [](const std::string& inBody) {
                 return boost::replace_first_copy(inBody, "#!", "#?");
             });
         },
         "-"},
        {"OldAnswerReplayed",
         [](RelayedUpdateTest& ioTest, const std::string& inSku, const Published& inPublished) {
             ioTest.RunUpdater(inSku);
             ioTest.ExpectInstalled();
             const std::string old = TestSupport::ReadFile(inPublished.answer);
             ioTest.PublishVersion(inSku, "2.1.0", 60);
             ioTest.RunUpdater(inSku);
             ioTest.ExpectInstalled();
             ioTest.Relay().SetRewrite(inPublished.answerPath, [old](const std::string&) { return old; });
         },
         "older than the last accepted answer"},
    };
    return cases;
}

} // namespace

TEST_P(RelayedUpdateTest, OnlyWhatTheKeysSignedRunsThroughAManInTheMiddle)
{
    const RelayCase& relayCase = GetParam();
    const std::string sku = std::string("relayed-") + relayCase.name;
    const Published published = PublishVersion(sku, "2.0.0", 120);
    if (relayCase.attack) {
        relayCase.attack(*this, sku, published);
        ASSERT_FALSE(HasFatalFailure());
    }

    RunUpdater(sku);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Relayed(published.answerPath)) << "the answer went through the relay";

    const std::string refusalLine = "Refused the answer for " + sku + ": ";
    if (relayCase.refusal.empty()) {
        ExpectInstalled();
        EXPECT_TRUE(Relayed(published.installerPath)) << "the installer went through the relay";
        EXPECT_EQ(Log().find(refusalLine), std::string::npos);
        return;
    }
    EXPECT_TRUE(InstallerRuns().empty()) << Log();
    ExpectRelaunched(true);
    EXPECT_TRUE(DownloadsEmpty());
    if (relayCase.refusal == "-") {
        EXPECT_TRUE(Relayed(published.installerPath)) << "the changed installer was downloaded, then refused";
        return;
    }
    EXPECT_NE(Log().find("| error   | " + refusalLine + relayCase.refusal + "\n"), std::string::npos) << Log();
    EXPECT_FALSE(Relayed(published.installerPath)) << "nothing of a refused answer is downloaded";
}

INSTANTIATE_TEST_SUITE_P(Relay, RelayedUpdateTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RelayCase>& inInfo) {
                             return std::string(inInfo.param.name);
                         });
