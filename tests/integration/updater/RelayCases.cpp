/*
 * Builds the table of tampering cases that the relayed updater fixture runs one by one. A case's
 * attack prepares relay rewrites, sometimes after complete earlier runs, and the fixture then
 * makes the judged run and compares its outcome with the case's refusal text. Attacks reach the
 * fixture only through RelaySteps, so the same table serves different updater programs. The
 * rewrites replace what the relay sends and leave the published tree as it was.
 */
#include "tests/integration/updater/RelayedUpdate.h"

#include "tests/support/TempDir.h"
#include "Corvane/UpdateManager/FileChecksum.h"

#include <boost/algorithm/string/replace.hpp>

namespace fs = boost::filesystem;

namespace UpdaterTests {

namespace {

std::string Replaced(const std::string& inText, const std::string& inFrom, const std::string& inTo)
{
    // EXPECT, since ASSERT needs a void function: a missing text fails the test, yet the input is
    // returned unchanged and the attack goes on.
    EXPECT_NE(inText.find(inFrom), std::string::npos) << inFrom << " in " << inText;
    return boost::replace_first_copy(inText, inFrom, inTo);
}

// The answer's entry made to describe inFile instead of the published
// installer; the signed payload is left as it is.
std::string DescribingOther(const Published& inPublished, const fs::path& inFile)
{
    namespace Um = Corvane::UpdateManager;
    const Um::Checksums was = Um::ComputeFileChecksums(inPublished.installer);
    const Um::Checksums now = Um::ComputeFileChecksums(inFile);
    std::string text = TestSupport::ReadFile(inPublished.answer);
    // The key and the trailing comma bound the number, so a size of 512 can't match inside 5120.
    text = Replaced(text, "\"size\": " + std::to_string(Um::FileSizeOrZero(inPublished.installer)) + ",",
                    "\"size\": " + std::to_string(Um::FileSizeOrZero(inFile)) + ",");
    text = Replaced(text, was.md5, now.md5);
    return Replaced(text, was.sha256, now.sha256);
}

void SwapInstaller(RelaySteps& ioSteps, const std::string& inSku, const Published& inPublished)
{
    // The 4096 extra bytes guarantee a different size, which is the mismatch this case expects to
    // be refused.
    const fs::path own = ioSteps.OwnInstaller(inSku + "-own.exe", fs::file_size(inPublished.installer) + 4096);
    const std::string answer = DescribingOther(inPublished, own);
    const std::string bytes = TestSupport::ReadFile(own);
    // The lambdas own copies of their text, because they are called in a later run, after this
    // function has returned.
    ioSteps.Relay().SetRewrite(inPublished.answerPath, [answer](const std::string&) { return answer; });
    ioSteps.Relay().SetRewrite(inPublished.installerPath, [bytes](const std::string&) { return bytes; });
}

void FlipInstallerByte(RelaySteps& ioSteps, const std::string&, const Published& inPublished)
{
    ioSteps.Relay().SetRewrite(inPublished.installerPath, [](std::string inBody) {
        // Flips one bit of the middle byte and keeps the length, so only the content gives the
        // change away. The answer stays intact, so the failure comes after the download.
        inBody[inBody.size() / 2] ^= 0x20;
        return inBody;
    });
}

// The answer's permalink with inFrom, its end, made inTo.
RelayCase::Attack RelinkedAs(const std::string& inFrom, const std::string& inTo)
{
    return [inFrom, inTo](RelaySteps& ioSteps, const std::string&, const Published& inPublished) {
        // The closing quote ties the match to the end of the JSON string: -setup.exe" becomes
        // -setup.exe#.zip", for instance.
        const std::string answer = Replaced(TestSupport::ReadFile(inPublished.answer), inFrom + "\"", inTo + "\"");
        ioSteps.Relay().SetRewrite(inPublished.answerPath, [answer](const std::string&) { return answer; });
    };
}

// Installs 2.0.0, then 2.1.0; the relay then serves the 2.0.0 answer again.
void ReplayOldAnswer(RelaySteps& ioSteps, const std::string& inSku, const Published& inPublished)
{
    ioSteps.RunUpdater(inSku);
    ioSteps.ExpectInstalled();
    // Read before 2.1.0 is published, so the replay holds the 2.0.0 text whatever publishing
    // writes to the tree.
    const std::string old = TestSupport::ReadFile(inPublished.answer);
    // Issued 60 seconds ago against the fixture's 120 for 2.0.0, which makes the replayed answer
    // the older one.
    ioSteps.PublishVersion(inSku, "2.1.0", 60);
    ioSteps.RunUpdater(inSku);
    ioSteps.ExpectInstalled();
    ioSteps.Relay().SetRewrite(inPublished.answerPath, [old](const std::string&) { return old; });
}

// As ReplayOldAnswer, after a run under the 2.1.0 answer was cut short: its
// partial download goes with the refusal.
void ReplayOldAnswerOverAPartialDownload(RelaySteps& ioSteps, const std::string& inSku, const Published& inPublished)
{
    ReplayOldAnswer(ioSteps, inSku, inPublished);
    // Written last, since the complete runs before it use the same folder.
    ioSteps.LeaveInDownloads(inPublished.installer.filename().string(),
                             TestSupport::ReadFile(inPublished.installer).substr(0, 1000));
}

} // namespace

void PrintTo(const RelayCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

const std::vector<RelayCase>& RelayCases()
{
    static const std::vector<RelayCase> cases = {
        {"PassedThrough", nullptr, ""},
        {"OwnInstallerWithItsSizeAndHashesInTheEntry", SwapInstaller, "size differs from the signed manifest"},
        {"InstallerBytesRewritten", FlipInstallerByte, "-"},
        {"OldAnswerReplayed", ReplayOldAnswer, "older than the last accepted answer"},
        {"OldAnswerReplayedOverAPartialDownload", ReplayOldAnswerOverAPartialDownload,
         "older than the last accepted answer"},
        // Unpacking the signed installer, or naming another file, by the permalink alone.
        {"FragmentAddedToThePermalink", RelinkedAs("-setup.exe", "-setup.exe#.zip"),
         "permalink differs from the signed manifest"},
        {"PermalinkPercentEscaped", RelinkedAs("-setup.exe", "-setup%2Eexe"),
         "permalink differs from the signed manifest"},
    };
    return cases;
}

// GoogleTest needs unique names of letters and digits here; the fixture also builds each case's
// sku from the name.
std::string RelayCaseName(const ::testing::TestParamInfo<RelayCase>& inInfo)
{
    return inInfo.param.name;
}

} // namespace UpdaterTests
