// Whole runs of updaters built to trust two test keys, against trees that
// updater-publish signed, and against answers and files changed afterwards.
#include "tests/integration/updater/UpdaterFixture.h"

#include "common/ReadJson.h"
#include "tests/support/FaultServer.h"
#include "tests/support/TestPaths.h"
#include "tools/publish/AnswerFile.h"
#include "tools/publish/EntrySigning.h"
#include "tools/publish/ReleasePublisher.h"
#include "Corvane/UpdateManager/FileChecksum.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace fs = boost::filesystem;
using namespace UpdaterTests;
using Corvane::Publish::Release;
using Corvane::Publish::ReleasePublisher;

namespace {

std::string TestKey(const char* inName)
{
    return std::string(TestPaths::FixturesDir()) + "/signing/test-key-" + inName + ".pem";
}

// The updater program a case runs.
enum class Build {
    OneOfAB, // trusts the test keys a and b, one signature enough
    TwoOfAB, // trusts a and b, both needed
    NoKeys,  // the default build
};

const char* ProgramOf(Build inBuild)
{
    switch (inBuild) {
    case Build::OneOfAB: return TestPaths::UpdaterSignedTest();
    case Build::TwoOfAB: return TestPaths::UpdaterSigned2of2Test();
    case Build::NoKeys: break;
    }
    return TestPaths::Updater();
}

// What the tree is signed with, what is changed after publishing, and what
// the updater must then do.
struct SignedCase {
    const char* name;
    std::vector<std::string> keys; // test keys signing the release
    std::function<void(const fs::path& inAnswer, const fs::path& inInstaller)> change;
    std::string refusal; // empty: the update completes; "-": fails without a refusal line
    Build build = Build::OneOfAB;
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

// The entry's member changed and the entry signed again by key a: the
// signed manifest then promises, in that one member, what the published
// file is not.
std::function<void(const fs::path&, const fs::path&)> Resigned(const char* inMember,
                                                               std::string (*inChange)(const std::string&))
{
    return [inMember, inChange](const fs::path& inAnswer, const fs::path&) {
        boost::property_tree::ptree answer;
        Corvane::ReadJsonFile(inAnswer.string(), answer);
        boost::property_tree::ptree& entry = answer.get_child("resources").front().second;
        entry.put(inMember, inChange(entry.get<std::string>(inMember)));
        Release release;
        release.sku = entry.get<std::string>("product_sku");
        release.signKeys = {TestKey("a")};
        Corvane::Publish::SignEntry(entry, release, Corvane::Publish::LoadSigningKeys(release),
                                    Corvane::UpdateManager::UtcNow());
        TestSupport::WriteFile(inAnswer, Corvane::Publish::AnswerText(answer));
    };
}

std::string OneMore(const std::string& inSize)
{
    return std::to_string(std::stoull(inSize) + 1);
}

std::string FirstDigitChanged(const std::string& inDigest)
{
    return (inDigest.front() == '0' ? "1" : "0") + inDigest.substr(1);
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
        // One digest of the file at a time: each is checked.
        {"SignedSizeDiffersFromTheFile", {"a"}, Resigned("size", OneMore), "-"},
        {"SignedMd5DiffersFromTheFile", {"a"}, Resigned("checksum", FirstDigitChanged), "-"},
        {"SignedSha256DiffersFromTheFile", {"a"}, Resigned("sha256", FirstDigitChanged), "-"},
        {"SignedTreeTakenByABuildWithoutKeys", {"a"}, nullptr, "", Build::NoKeys},
        // A clock that runs ahead: a day of grace after the expiry.
        {"Expired23HoursAgo", {"a"}, nullptr, "", Build::OneOfAB, 23},
        {"Expired25HoursAgo", {"a"}, nullptr, "expired", Build::OneOfAB, 25},
        {"AnotherSkusManifest", {"a"}, nullptr, "other product", Build::OneOfAB, 0, "another-product"},
        // Threshold 2: a stolen key alone is not enough.
        {"TwoNeededSignedByTheFirstKeyAlone", {"a"}, nullptr, "too few trusted signatures", Build::TwoOfAB},
        {"TwoNeededSignedByBoth", {"a", "b"}, nullptr, "", Build::TwoOfAB},
        {"TwoNeededSignedTwiceByOneKey", {"a", "a"}, nullptr, "too few trusted signatures", Build::TwoOfAB},
        // What a relay may add to the permalink: the name as written must be the signed one.
        {"PermalinkWithAFragment", {"a"},
         [](const fs::path& inAnswer, const fs::path&) { Edit(inAnswer, "-setup.exe\"", "-setup.exe#.zip\""); },
         "permalink differs from the signed manifest"},
        {"PermalinkWithAQuery", {"a"},
         [](const fs::path& inAnswer, const fs::path&) { Edit(inAnswer, "-setup.exe\"", "-setup.exe?v=.zip\""); },
         "permalink differs from the signed manifest"},
        {"PermalinkPercentEscaped", {"a"},
         [](const fs::path& inAnswer, const fs::path&) { Edit(inAnswer, "-setup.exe\"", "-setup%2Eexe\""); },
         "permalink differs from the signed manifest"},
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
        release.baseUrl = mFilesUrl.empty() ? sNginx->HttpUrl("") : mFilesUrl;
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

    std::string mFilesUrl; // where the answer sends the download; empty: the site's nginx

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
    mProgram = ProgramOf(signedCase.build);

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

// Runs without a case table.
class SignedDownloadsTest : public SignedUpdateTest
{
protected:
    // The published installer with one byte changed: same size, still runs
    // and records its run.
    static std::string Altered(const fs::path& inInstaller)
    {
        std::string text = TestSupport::ReadFile(inInstaller);
        const std::size_t comment = text.find("# Stands in");
        EXPECT_NE(comment, std::string::npos) << text;
        text.at(comment + 2) = 'Z';
        return text;
    }

    fs::path mChecksums = mHome.Path() / "installer-checksums"; // the MD5 of each installer run
};

// A file swapped in Downloads once its download was verified, before the
// install starts: checked again, and never run.
TEST_F(SignedDownloadsTest, AFileSwappedAfterItsDownloadIsNeverRun)
{
    const std::string sku = "signed-swapped-after-download";
    PublishSigned(sku, SignedCase{"", {"a"}, nullptr, ""});
    const fs::path published = PublishedInstaller(sku);
    const fs::path downloaded = Downloads() / published.filename();
    const fs::path swap = mHome.Path() / "swap.exe";
    TestSupport::WriteFile(swap, Altered(published));
    fs::permissions(swap, fs::owner_all);
    mProgram = ProgramOf(Build::OneOfAB);

    auto updater = StartUpdater(sku, sNginx->HttpUrl(""), {{"XDG_STATE_HOME", (mHome.Path() / "state").string()},
                                                           {"INSTALLER_CHECKSUMS", mChecksums.string()}});
    // The confirm file is written once the download is verified.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(downloaded.string() + ".confirm"); }, kRunTimeoutMs, 1))
        << "the download never completed: " << Log();
    ASSERT_FALSE(fs::exists(mChecksums)) << "the install started before the swap: " << Log();
    fs::rename(swap, downloaded);
    ASSERT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();

    EXPECT_FALSE(fs::exists(mChecksums)) << "nothing ran: " << Log();
    ExpectRelaunched(true);
    EXPECT_TRUE(DownloadsEmpty()) << "the swapped file is removed";
}

// A download that an earlier run left with its confirm file, swapped since:
// never taken on its size alone.
TEST_F(SignedDownloadsTest, ASwappedFileLeftInDownloadsIsNeverRun)
{
    const std::string sku = "signed-swapped-in-downloads";
    PublishSigned(sku, SignedCase{"", {"a"}, nullptr, ""});
    const fs::path published = PublishedInstaller(sku);
    const std::string swapped = Altered(published);
    const fs::path downloaded = Downloads() / published.filename();
    fs::create_directories(Downloads());
    TestSupport::WriteFile(downloaded, swapped);
    fs::permissions(downloaded, fs::owner_all);
    TestSupport::WriteFile(downloaded.string() + ".confirm",
                           "{\"size\": \"" + std::to_string(swapped.size()) + "\", \"checksum\": \"" +
                               Corvane::UpdateManager::ComputeFileChecksums(published).md5 +
                               "\", \"extension\": \".exe\"}\n");
    mProgram = ProgramOf(Build::OneOfAB);

    auto updater = StartUpdater(sku, sNginx->HttpUrl(""), {{"XDG_STATE_HOME", (mHome.Path() / "state").string()},
                                                           {"INSTALLER_CHECKSUMS", mChecksums.string()}});
    ASSERT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();

    // Downloaded again and verified: the signed installer is the only one run.
    EXPECT_EQ(TestSupport::ReadFile(mChecksums), Corvane::UpdateManager::ComputeFileChecksums(published).md5 + "\n")
        << Log();
    ExpectRelaunched(false);
    EXPECT_TRUE(DownloadsEmpty());
}

// The server calls the download a zip package; the signed name says it is an
// installer: it runs, and is not unpacked.
TEST_F(SignedDownloadsTest, TheSignedNameBeatsContentDisposition)
{
    const std::string sku = "signed-content-disposition";
    TestSupport::FaultServer faults;
    mFilesUrl = faults.Url("");
    PublishSigned(sku, SignedCase{"", {"a"}, nullptr, ""});
    const fs::path published = PublishedInstaller(sku);
    faults.Program("/files/" + sku + "/2.0.0/" + published.filename().string(),
                   TestSupport::FaultServer::Make("200 OK", TestSupport::ReadFile(published),
                                                  "Content-Disposition: attachment; filename=\"setup.zip\"\r\n"));
    mProgram = ProgramOf(Build::OneOfAB);

    auto updater = StartUpdater(sku, sNginx->HttpUrl(""), {{"XDG_STATE_HOME", (mHome.Path() / "state").string()}});
    ASSERT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();

    EXPECT_EQ(InstallerRuns().size(), 1u) << Log();
    ExpectRelaunched(false);
    EXPECT_TRUE(DownloadsEmpty());
}

// An earlier run under an accepted answer left a partial download; the answer
// is refused now: the partial file goes with the refusal, and nothing runs.
TEST_F(SignedDownloadsTest, ARefusedAnswerRemovesAnEarlierRunsPartialDownload)
{
    const std::string sku = "signed-refused-after-partial";
    const fs::path answer = PublishSigned(sku, SignedCase{"", {"a"}, nullptr, ""});
    const fs::path published = PublishedInstaller(sku);
    mProgram = ProgramOf(Build::OneOfAB);
    const std::string state = (mHome.Path() / "state").string();
    ASSERT_EQ(StartUpdater(sku, sNginx->HttpUrl(""), {{"XDG_STATE_HOME", state}})->Wait(kRunTimeoutMs), 0) << Log();
    ASSERT_EQ(InstallerRuns().size(), 1u) << Log();
    TestSupport::WriteFile(Downloads() / published.filename(), TestSupport::ReadFile(published).substr(0, 100));
    FlipPayload(answer);

    auto updater = StartUpdater(sku, sNginx->HttpUrl(""), {{"XDG_STATE_HOME", state}});
    ASSERT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();

    EXPECT_NE(Log().find("Refused the answer for " + sku + ": bad signature"), std::string::npos) << Log();
    EXPECT_EQ(InstallerRuns().size(), 1u) << "the first run's only";
    EXPECT_TRUE(DownloadsEmpty());
}

// The installer's silent run puts other bytes in its own place and fails:
// the interactive retry starts the bytes that were checked, or nothing.
class SwappingInstallerTest : public SignedDownloadsTest
{
protected:
    std::unique_ptr<TestSupport::RunningProgram> StartSwapping(const std::string& inSku, bool inInPlace)
    {
        PublishSigned(inSku, SignedCase{"", {"a"}, nullptr, ""});
        mPublishedMd5 = Corvane::UpdateManager::ComputeFileChecksums(PublishedInstaller(inSku)).md5;
        const fs::path swap = mHome.Path() / "swap.sh";
        TestSupport::WriteFile(swap, "#!/bin/sh\necho swapped >> \"$INSTALLER_RECORD\"\n");
        fs::permissions(swap, fs::owner_all);
        mProgram = ProgramOf(Build::OneOfAB);
        Environment environment{{"XDG_STATE_HOME", (mHome.Path() / "state").string()},
                                {"INSTALLER_CHECKSUMS", mChecksums.string()},
                                {"INSTALLER_EXIT_CODES", "1,0"},
                                {"INSTALLER_SWAP", swap.string()}};
        if (inInPlace) {
            environment.emplace_back("INSTALLER_SWAP_IN_PLACE", "1");
        }
        return StartUpdater(inSku, sNginx->HttpUrl(""), environment);
    }

    std::string mPublishedMd5;
};

TEST_F(SwappingInstallerTest, ARenamedOverFileIsNotWhatTheRetryStarts)
{
    auto updater = StartSwapping("signed-swapped-by-rename", false);
    ASSERT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();

    const Lines runs = InstallerRuns();
    EXPECT_EQ(runs.size(), 2u) << Log();
    EXPECT_EQ(std::count(runs.begin(), runs.end(), "swapped"), 0) << "the swapped bytes ran: " << Log();
    EXPECT_EQ(TestSupport::ReadLines(mChecksums), (Lines{mPublishedMd5, mPublishedMd5})) << Log();
    ExpectRelaunched(false);
}

TEST_F(SwappingInstallerTest, BytesWrittenInPlaceAreRefusedBeforeTheRetry)
{
    auto updater = StartSwapping("signed-swapped-in-place", true);
    ASSERT_EQ(updater->Wait(kRunTimeoutMs), 0) << Log();

    EXPECT_EQ(InstallerRuns().size(), 1u) << "the swapped bytes ran: " << Log();
    EXPECT_EQ(TestSupport::ReadLines(mChecksums), (Lines{mPublishedMd5})) << Log();
    ExpectRelaunched(true);
    EXPECT_TRUE(DownloadsEmpty()) << "the changed file is removed";
}
