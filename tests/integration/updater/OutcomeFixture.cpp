/*
 * Plays one row of the outcome table against a running updater and compares what it leaves behind
 * with the row. A release is published first, and a fault server is programmed when the
 * installer's bytes must misbehave; only then is the updater started. Its window is followed, and
 * clicked where the row needs it, until the program exits. The installer's runs, the relaunch, the
 * files in Downloads and the requests the servers saw are checked after that exit, when they no
 * longer change. The published installer's path is kept in the fixture and links serving with the
 * later checks. A second scenario closes the window while the download hangs.
 */
#include "tests/integration/updater/OutcomeFixture.h"
#include "tests/support/TestPaths.h"

#include "Corvane/UpdateManager/FileChecksum.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>

namespace fs = boost::filesystem;
namespace pt = boost::property_tree;
using TestSupport::FaultServer;

namespace UpdaterTests {

namespace {

// The resume offsets below are worked out from this, so it has to equal the overlap the updater
// uses: with 50000 bytes on disk it asks from 50000 - 32768 = 17232.
constexpr std::size_t kOverlap = 32768; // bytes a resume fetches again
// A button's colour, and its colour under the pointer (where an earlier test's click left it).
const std::string kButtonColour = "#47464D";
const std::string kButtonUnderPointerColour = "#7B7A7F";
// Given to the updater at its start and expected back in the header of its requests for the
// answer.
const std::string kAffinity = "beta";

const fs::path kScreenshots = fs::path(TestPaths::TestImagesDir());

// The size must lie beyond the last cut of the case, or the cut would not shorten the body. The
// resumes of CutsThatKeepProgressing reach byte 153392, well inside 400000; the other two cut
// cases stop at 50000 and 100000 of 150000.
std::size_t InstallerSize(Answer inAnswer)
{
    switch (inAnswer) {
    case Answer::PublishedSlowly:
        return 3 << 20;
    case Answer::CutsThatKeepProgressing:
    case Answer::CutsThatNeverGetFurther:
        return 400000;
    case Answer::CutThenResumed:
    case Answer::WholeFileToARange:
        return 150000;
    default:
        return 0;
    }
}

// Only the number of bytes sent changes. The head stays as it was, so a length announced there
// still covers the whole content and the client can tell that the body is short.
FaultServer::Reply Cut(const FaultServer::Reply& inReply, std::size_t inBytes)
{
    FaultServer::Reply cut = inReply;
    cut.sendBytes = inBytes;
    return cut;
}

// The fault server's answers to the installer's requests, in turn.
std::vector<FaultServer::Reply> FaultReplies(Answer inAnswer, const std::string& inContent)
{
    const FaultServer::Reply whole = FaultServer::Make("200 OK", inContent);
    switch (inAnswer) {
    case Answer::CutThenResumed:
        return {Cut(whole, 50000), PartialReply(inContent, 50000 - kOverlap)};
    case Answer::CutsThatKeepProgressing: {
        // Follows the size of the partial file as the updater would see it. The first cut leaves
        // 50000 bytes; the next reply starts at 17232 and leaves 67232, the third starts at 34464
        // and leaves 84464. Each resume thus gains 50000 - 32768 = 17232 bytes, and after seven
        // cuts 153392 are on disk.
        std::vector<FaultServer::Reply> replies;
        std::size_t onDisk = 0;
        for (int cut = 0; cut < 7; ++cut) {
            const std::size_t start = onDisk > kOverlap ? onDisk - kOverlap : 0;
            replies.push_back(Cut(PartialReply(inContent, start), 50000));
            onDisk = start + 50000;
        }
        // The eighth reply is not cut: it runs from 153392 - 32768 = 120624 to the end.
        replies.push_back(PartialReply(inContent, onDisk - kOverlap));
        return replies;
    }
    case Answer::CutsThatNeverGetFurther: {
        // A resume starts at 100000 - 32768 = 67232 and stops 20000 bytes later, at 87232, short
        // of the 100000 already on disk. So no turn makes progress, however many are tried. One
        // cut and 15 turns of two replies make 31 replies.
        std::vector<FaultServer::Reply> replies{Cut(whole, 100000)};
        const FaultServer::Reply noAnswer; // closed without a response
        for (int turn = 0; turn < 15; ++turn) {
            replies.insert(replies.end(), {noAnswer, Cut(PartialReply(inContent, 100000 - kOverlap), 20000)});
        }
        return replies;
    }
    case Answer::RefusedWithEndlessBody: {
        // Without a Content-Length the body ends only with the connection, which this server keeps
        // feeding: the client has to stop reading by its own decision.
        FaultServer::Reply refused = FaultServer::Make("500 Internal Server Error", std::string(4096, 'x'), "", false);
        refused.endless = true;
        return {refused};
    }
    case Answer::EndlessInstallerBody: {
        FaultServer::Reply endless = FaultServer::Make("200 OK", inContent, "", false);
        endless.endless = true;
        return {endless};
    }
    case Answer::WholeFileToARange:
        // The second reply starts at byte 0 although a Range was asked for. Appending it to the
        // 100000 bytes on disk would spoil the file.
        return {Cut(whole, 100000), whole};
    default:
        return {};
    }
}

// The header name is matched as written, with its case, and the line break before it keeps the
// match at the start of a header line. For "Range: bytes=17232-" the result is "bytes=17232-".
std::string RangeOf(const std::string& inRequestHead)
{
    const std::string header = "\r\nRange: ";
    const std::size_t start = inRequestHead.find(header);
    if (start == std::string::npos) {
        return "";
    }
    const std::size_t value = start + header.size();
    return inRequestHead.substr(value, inRequestHead.find("\r\n", value) - value);
}

// When the file was last written, as a time point of the file clock.
std::filesystem::file_time_type WrittenAt(const fs::path& inPath)
{
    // Goes through std::filesystem because Boost's last_write_time gives whole seconds, too coarse
    // for delays printed in milliseconds. Throws when the file does not exist.
    return std::filesystem::last_write_time(std::filesystem::path(inPath.string()));
}

long long MillisecondsBetween(std::filesystem::file_time_type inFrom, std::filesystem::file_time_type inTo)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(inTo - inFrom).count();
}

bool EndsWith(const std::string& inText, const std::string& inEnd)
{
    // The size test comes first: without it the subtraction would wrap round for a text shorter
    // than the ending.
    return inText.size() >= inEnd.size() && inText.compare(inText.size() - inEnd.size(), inEnd.size(), inEnd) == 0;
}

} // namespace

// GoogleTest accepts only letters, digits and underscores here and wants each name once, which
// binds the names in the table.
std::string OutcomeCaseName(const ::testing::TestParamInfo<OutcomeCase>& inInfo)
{
    return inInfo.param.name;
}

void OutcomeFixture::SetPermalink(const std::string& inSku, const std::string& inPermalink) const
{
    const std::string answer = (sServed->Path() / "api/resources/soft" / inSku / "windows/latest").string();
    // Edits the served answer in place, so the release must have been published before.
    // property_tree keeps no JSON types: numbers and booleans in the answer are written back as
    // strings.
    pt::ptree tree;
    pt::read_json(answer, tree);
    // Changes the first resource only; the list must not be empty.
    tree.get_child("resources").begin()->second.put("permalink", inPermalink);
    pt::write_json(answer, tree);
}

std::string OutcomeFixture::Serve(const OutcomeCase& inCase, const std::string& inSku, FaultServer& ioFaults,
                                  Environment& ioEnvironment)
{
    const Answer answer = inCase.answer;
    // Nothing is published here and mPublished stays empty, so such a case can list neither
    // installer runs nor installer files.
    if (answer == Answer::NoServer) {
        return "http://127.0.0.1:" + std::to_string(TestSupport::FreePort("127.0.0.1"));
    }
    mPublished = answer == Answer::ZipPackage ? MakeZipPackage() : MakeInstaller(inSku + "-setup.exe",
                                                                                 InstallerSize(answer));
    const std::string content = TestSupport::ReadFile(mPublished);
    // Empty for the cases that need no fault server; that emptiness picks the branch below.
    const std::vector<FaultServer::Reply> faults = FaultReplies(answer, content);
    std::string baseUrl;
    if (answer == Answer::NoDownloadServer) {
        // The release is still published and its answer served; only the installer's address leads
        // to a port nobody listens on.
        baseUrl = "http://127.0.0.1:" + std::to_string(TestSupport::FreePort("127.0.0.1"));
    } else if (answer == Answer::OverHttps || answer == Answer::OverHttpsUntrusted) {
        baseUrl = sNginx->HttpsUrl("");
    } else if (!faults.empty()) {
        baseUrl = ioFaults.Url("");
        // The path has to be the one the permalink will name, built from the sku, the version and
        // the file name. The replies must be in place before the updater starts.
        ioFaults.ProgramSequence("/files/" + inSku + "/2.0.0/" + mPublished.filename().string(), faults);
    }
    std::vector<Corvane::Publish::ReleaseComponent> components;
    if (answer == Answer::ForcedComponent) {
        const fs::path component = mHome.Path() / "addon.bin";
        TestSupport::WriteFile(component, "an addon");
        components.push_back({"addon", "addon", "force", "1.0", component.string()});
    }
    const std::string folder = answer == Answer::PublishedSlowly ? "slow" : "";
    const std::string server = Publish(inSku, mPublished, folder, baseUrl, components);
    if (answer == Answer::OverHttps) {
        // The standard OpenSSL setting for a maker's own authority.
        ioEnvironment.emplace_back("SSL_CERT_FILE", HostPath(TestSupport::TestCertificates() / "ca.pem"));
    } else if (answer == Answer::PublishedSlowly) {
        // Holds the installer open for 2 s, so that the "installing" screenshot can be taken while
        // it runs.
        ioEnvironment.emplace_back("INSTALLER_SLEEP", "2");
    } else if (answer == Answer::WrongChecksum) {
        // Replaces the served copy after Publish has put it there. Swapping just the last byte
        // keeps the size, so a comparison of sizes cannot reveal the change.
        const fs::path served = sServed->Path() / "files" / inSku / "2.0.0" / mPublished.filename();
        std::string bytes = content;
        bytes.back() = bytes.back() == 'x' ? 'y' : 'x';
        TestSupport::WriteFile(served, bytes);
    } else if (answer == Answer::PermalinkNamesNoFile) {
        SetPermalink(inSku, sNginx->HttpUrl("/files/" + inSku + "/2.0.0/"));
    } else if (answer == Answer::PermalinkNotUtf8) {
        // Served, so that only the name can stop the update.
        const std::string name = inSku + "-setup\xC0\xAF.exe";
        fs::copy_file(sServed->Path() / "files" / inSku / "2.0.0" / mPublished.filename(),
                      sServed->Path() / "files" / inSku / "2.0.0" / name);
        SetPermalink(inSku, sNginx->HttpUrl("/files/" + inSku + "/2.0.0/" + name));
    }
    const bool https = answer == Answer::OverHttps || answer == Answer::OverHttpsUntrusted;
    // In the HTTPS cases the answer itself is asked for over HTTPS too. In the others baseUrl
    // serves at most the release's files, and the answer comes from the server Publish named.
    return https ? baseUrl : server;
}

void OutcomeFixture::RunOutcomeCase(const OutcomeCase& inCase)
{
    // A sku of its own for each case: nginx's request list is shared between tests, and the sku is
    // what tells this case's requests from the rest.
    const std::string sku = std::string("e2e-") + inCase.name;
    // Declared before the updater so that it is destroyed after it and can answer for as long as
    // the program runs.
    FaultServer faults;
    Environment environment{{"INSTALLER_EXIT_CODES", inCase.installerExitCodes}};
    const std::string server = Serve(inCase, sku, faults, environment);
    auto updater = StartCase(sku, server, kAffinity, environment);
    // A failed ASSERT in there returns from AwaitEnding alone, so the checks below still run and
    // add their findings.
    AwaitEnding(inCase);
    // Waiting comes before the checks: until the program has ended, the files and request lists
    // they read may still grow.
    EXPECT_EQ(updater->Wait(kRunTimeoutMs), inCase.ending == Ending::NoWindow ? 1 : 0) << Log();

    ExpectInstallerRuns(inCase);
    if (inCase.relaunch == Relaunch::None) {
        ExpectNotRelaunched();
    } else {
        ExpectRelaunched(inCase.relaunch == Relaunch::WithUpdatesOff);
        PrintRelaunchDelay(inCase);
    }
    ExpectLeft(inCase);
    ExpectAsked(inCase, sku, faults);
    // Without a server nothing can arrive at nginx, and an untrusted certificate ends the
    // connection before any request is sent.
    if (inCase.answer != Answer::NoServer && inCase.answer != Answer::OverHttpsUntrusted) {
        ExpectAnswerAsked(sku, kAffinity);
    }
}

void OutcomeFixture::PrintRelaunchDelay(const OutcomeCase& inCase) const
{
    if (!fs::exists(ProductRecordFile())) {
        return; // the relaunch check has failed already
    }
    const auto started = WrittenAt(ProductRecordFile());
    // Printed for information, not checked. A negative figure means that the log was written to
    // after the product had started.
    std::cout << "[ measured ] " << inCase.name << ": the product started "
              << MillisecondsBetween(WrittenAt(LogPath()), started) << " ms after the updater's last log line";
    if (fs::exists(InstallerRecordFile())) {
        std::cout << ", " << MillisecondsBetween(WrittenAt(InstallerRecordFile()), started)
                  << " ms after the installer's last run recorded itself";
    }
    std::cout << std::endl;
}

std::string StallName(Stall inStall)
{
    // There is no default label, so a compiler that checks enum switches can report a new value
    // left out here.
    switch (inStall) {
    case Stall::MidBody: return "MidBody";
    case Stall::RefusedBody: return "RefusedBody";
    case Stall::MidHead: return "MidHead";
    case Stall::TlsHandshake: break;
    }
    return "TlsHandshake";
}

void OutcomeFixture::CloseWhileTheServerStalls(Stall inStall)
{
    const std::string sku = "close-" + StallName(inStall);
    mPublished = MakeInstaller(sku + "-setup.exe", 200000);
    const std::string content = TestSupport::ReadFile(mPublished);
    FaultServer::Reply reply = FaultServer::Make("200 OK", content);
    // Of 200000 bytes 100000 are sent, so the updater is in the middle of a body when the reply
    // stalls.
    reply.sendBytes = content.size() / 2;
    if (inStall == Stall::RefusedBody) {
        reply = FaultServer::Make("500 Internal Server Error", std::string(4096, 'x'));
        reply.sendBytes = 100;
    } else if (inStall == Stall::MidHead) {
        reply = FaultServer::Reply{"HTTP/1.1 200 OK", ""};
    }
    // Set after the branches because they replace the whole reply, which would drop a flag set
    // earlier.
    reply.stallUntilHangUp = true;
    FaultServer faults;
    faults.Program("/files/" + sku + "/2.0.0/" + mPublished.filename().string(), reply);
    std::string files = faults.Url("");
    if (inStall == Stall::TlsHandshake) {
        files.replace(0, 4, "https"); // the server takes the handshake's first bytes for a request head
    }
    const std::string server = Publish(sku, mPublished, "", files);
    auto updater = StartCase(sku, server, "", {});
    // A request is the sign that the download has begun. In the handshake case no HTTP request can
    // be relied on, so an accepted connection has to do.
    ASSERT_TRUE(WaitFor([&] { return inStall == Stall::TlsHandshake ? faults.Accepted() > 0 : !faults.Requests().empty(); },
                        kRunTimeoutMs))
        << "the download never started: " << Log();

    // A window just mapped may not take input yet (Wine): the click waits
    // until its title bar is drawn. One that still did not end the program
    // within a few seconds is given again, and the time is taken from the
    // click that did.
    ASSERT_TRUE(AwaitTitleBar()) << "the title bar was never drawn: " << Log();
    constexpr int kClicks = 5;
    // Five waits of 20000 / 5 = 4000 ms share the whole time allowed for closing.
    constexpr int kClickWaitMs = kQuitTimeoutMs / kClicks;
    // Stays -1 if the updater ended by itself before the first click, and the check for exit code
    // 0 then fails.
    int exitCode = -1;
    auto closed = std::chrono::steady_clock::now();
    for (int click = 0; click < kClicks && !updater->Ended(); ++click) {
        ClickCloseButton();
        // Taken anew for each click, so the time printed runs from the last one and leaves out
        // clicks the window ignored.
        closed = std::chrono::steady_clock::now();
        exitCode = updater->Wait(kClickWaitMs);
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed);
    std::cout << "[ measured ] " << sku << ": the updater " << (updater->Ended() ? "ended " : "still ran ")
              << took.count() << " ms after the close" << std::endl;
    ASSERT_TRUE(updater->Ended()) << "still running " << kQuitTimeoutMs << " ms after the close: " << Log();
    EXPECT_EQ(exitCode, 0) << Log();
    ExpectNotRelaunched();
    EXPECT_TRUE(InstallerCommands().empty());
    // One connection in all: the updater has not tried the download again after the close.
    EXPECT_EQ(faults.Accepted(), 1);
}

// Screenshots on the slow update's way; the clicks of a failed install.
void OutcomeFixture::AwaitEnding(const OutcomeCase& inCase)
{
    // The two waits fix the moment of each picture: the first bytes on disk mean downloading, the
    // first recorded run means installing.
    if (inCase.answer == Answer::PublishedSlowly) {
        const fs::path downloading = DownloadsFolder() / mPublished.filename();
        ASSERT_TRUE(WaitFor([&] { return Corvane::UpdateManager::FileSizeOrZero(downloading) > 0; }, kRunTimeoutMs))
            << "the download never started: " << Log();
        sXvfb->Screenshot(kScreenshots / ScreenshotName("downloading"));
        ASSERT_TRUE(WaitFor([&] { return !InstallerCommands().empty(); }, kRunTimeoutMs))
            << "the installer never ran: " << Log();
        sXvfb->Screenshot(kScreenshots / ScreenshotName("installing"));
    }
    // In the other endings the updater exits without a click, and the caller's wait for its exit
    // is enough.
    if (inCase.ending != Ending::InstallFailedThenQuit && inCase.ending != Ending::InstallFailedThenLaunchInstaller) {
        return;
    }
    // Both runs must have been recorded, since the buttons appear only after the interactive one
    // has failed too.
    ASSERT_TRUE(WaitFor([&] { return InstallerCommands().size() == 2; }, kRunTimeoutMs))
        << "the silent and the interactive run never both came: " << Log();
    // The window shows what became of the install: the buttons are drawn.
    const bool drawn = WaitFor(
        [&] {
            const std::string colour = ButtonRowColour(kQuitX - 40);
            return colour == kButtonColour || colour == kButtonUnderPointerColour;
        },
        kWindowTimeoutMs, 250);
    // Taken before the assertion, so that a failure also leaves a picture of the window.
    sXvfb->Screenshot(kScreenshots / ScreenshotName("install-failed"));
    ASSERT_TRUE(drawn) << "the buttons were never drawn; the button row shows " << ButtonRowColour(kQuitX - 40);
    ClickButton(inCase.ending == Ending::InstallFailedThenQuit ? kQuitX : kLaunchInstallerX);
}

void OutcomeFixture::ExpectInstallerRuns(const OutcomeCase& inCase)
{
    std::vector<Lines> expected;
    // The program is expected to be run from Downloads under the published file's name, in the
    // form the updater itself uses for paths.
    const std::string downloaded = DownloadedAs(mPublished.filename().string());
    for (const InstallerRun run : inCase.runs) {
        expected.push_back(run == InstallerRun::Silent ? Lines{downloaded, "/VERYSILENT", "/NORESTART"}
                                                       : Lines{downloaded});
    }
    // Compares whole command lines and their order: an extra run, a missing switch or an
    // interactive run before the silent one fails.
    EXPECT_EQ(InstallerCommands(), expected) << Log();
    ExpectRunsStartedAsLaunched(mPublished);
}

void OutcomeFixture::ExpectLeft(const OutcomeCase& inCase)
{
    Lines expected;
    for (const std::string& name : inCase.left) {
        // rfind from position 0 tests for a prefix. What follows the placeholder is kept: with
        // a.exe published, "<installer>.x" becomes "a.exe.x".
        expected.push_back(name.rfind(kInstallerName, 0) == 0
                               ? mPublished.filename().string() + name.substr(kInstallerName.size())
                               : name);
    }
    Lines left;
    const fs::path downloads = DownloadsFolder();
    // Throws if Downloads does not exist. Only regular files are gathered, so an empty folder left
    // behind goes unnoticed.
    for (fs::recursive_directory_iterator it(downloads), end; it != end; ++it) {
        if (fs::is_regular_file(it->path())) {
            left.push_back(it->path().lexically_relative(downloads).generic_string());
        }
    }
    // Directory order is unspecified, hence the sort. The expected list is not sorted here, so a
    // row must give its files in the order they have once the placeholder is replaced.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, expected);
    // For an unpacked package the name alone proves little, so the content is compared as well.
    if (std::find(left.begin(), left.end(), kPackedFile) != left.end()) {
        EXPECT_EQ(TestSupport::ReadFile(downloads / kPackedFile), kPackedText);
    }
}

// The Range of each request for the release's files, at nginx or the fault server.
void OutcomeFixture::ExpectAsked(const OutcomeCase& inCase, const std::string& inSku,
                                 const FaultServer& inFaults) const
{
    Lines asked;
    for (const auto& request : sNginx->Requests()) {
        // The slashes on both sides keep a sku from matching a longer one that begins the same
        // way.
        if (request.get<std::string>("uri").find("/files/" + inSku + "/") != std::string::npos) {
            asked.push_back(request.get<std::string>("range"));
        }
    }
    // Needs no filter, as this fault server lives for one case only. Its requests follow nginx's
    // in the list, whatever their times.
    for (const std::string& request : inFaults.Requests()) {
        asked.push_back(RangeOf(request));
    }
    EXPECT_EQ(asked, inCase.asked);
}

// Every request for the answer was served, with the affinity as a header.
void OutcomeFixture::ExpectAnswerAsked(const std::string& inSku, const std::string& inAffinity) const
{
    int answers = 0;
    for (const auto& request : sNginx->Requests()) {
        // Only the end is compared, so a folder in front of /api is accepted.
        if (EndsWith(request.get<std::string>("uri"), "/api/resources/soft/" + inSku + "/windows/latest")) {
            ++answers;
            EXPECT_EQ(request.get<int>("status"), 200);
            EXPECT_EQ(request.get<std::string>("http_x_affinity"), inAffinity) << "the affinity travels as a header";
        }
    }
    // Without this the loop's checks would pass when no request for the answer had arrived.
    EXPECT_GT(answers, 0);
}

} // namespace UpdaterTests
