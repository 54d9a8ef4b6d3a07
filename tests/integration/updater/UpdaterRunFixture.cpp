/*
 * Runs the updater as a child process on a virtual display and drives its window by screen
 * position. One served folder, nginx and X server are shared by the suite through static members,
 * so StartServers must come before Publish, Start or a click. Publish writes a release where nginx
 * serves it and returns the URL that Start passes on. The window helpers look the window up afresh
 * and turn offsets within it into screen positions, for clicks and for reading pixels from a
 * screenshot.
 */
#include "tests/integration/updater/UpdaterRunFixture.h"

#include "tools/publish/ReleasePublisher.h"

#include <Poco/DateTime.h>
#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = boost::filesystem;
using Corvane::Publish::Release;
using Corvane::Publish::ReleasePublisher;
using TestSupport::FaultServer;
using TestSupport::NginxServer;
using TestSupport::RunningProgram;
using TestSupport::XvfbServer;

namespace UpdaterTests {

namespace {

// Where the window's buttons sit, from its top left corner: the panel's below
// the 46-pixel title bar, 80 pixels down; the title bar's close button in its
// right end (41 pixels wide, a quarter of that from the edge).
constexpr int kTitleBarHeight = 46;
constexpr int kButtonsY = 80;
constexpr int kCloseButtonFromRight = 31;
// A point of the title bar left of the close button, and the bar's colour there.
constexpr int kTitleBarFromRight = 64;
const std::string kTitleBarColour = "#E9E9E9";

} // namespace

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of 0. The wait can overrun the deadline by a poll interval plus the time the condition itself
// takes.
bool WaitFor(const std::function<bool()>& inCondition, int inTimeoutMs, int inPollMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(inTimeoutMs);
    while (!inCondition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(inPollMs));
    }
    return true;
}

// The last position in Content-Range is inclusive: 10 bytes asked from 4 give "bytes 4-9/10" and a
// body of 6 bytes. inStart must lie below the content's size; beyond it substr throws.
FaultServer::Reply PartialReply(const std::string& inContent, std::size_t inStart)
{
    if (inStart == 0) {
        return FaultServer::Make("200 OK", inContent);
    }
    return FaultServer::Make("206 Partial Content", inContent.substr(inStart),
                             "Content-Range: bytes " + std::to_string(inStart) + "-" +
                                 std::to_string(inContent.size() - 1) + "/" + std::to_string(inContent.size()) + "\r\n");
}

fs::path UpdaterRunFixture::MakeZipPackage() const
{
    const fs::path package = mHome.Path() / "content-pack.zip";
    std::ofstream out(package.string(), std::ios::binary);
    Poco::Zip::Compress zip(out, true);
    std::istringstream text(kPackedText);
    zip.addFile(text, Poco::DateTime(), Poco::Path(kPackedFile));
    // Closing writes the zip's central directory, without which readers find no entries. The
    // stream itself is flushed when it goes out of scope, before the caller uses the path.
    zip.close();
    return package;
}

std::unique_ptr<TestSupport::TempDir> UpdaterRunFixture::sServed;
std::unique_ptr<NginxServer> UpdaterRunFixture::sNginx;
std::unique_ptr<XvfbServer> UpdaterRunFixture::sXvfb;

void UpdaterRunFixture::StartServers(bool inHttps)
{
    sServed = std::make_unique<TestSupport::TempDir>();
    NginxServer::Options options;
    // Releases published into the folder "slow" are throttled to 1 MiB a second per connection,
    // which leaves time to act during a download. The default type covers answer files such as
    // "latest", which have no extension to take a type from.
    options.extraDirectives = "  location /slow/ { limit_rate 1m; }\n  default_type application/json;";
    options.recordedHeaders = {"http_x_affinity", "remote_addr"};
    if (inHttps) {
        options.certificates = TestSupport::TestCertificates();
    }
    // nginx is given the served folder's path, so that folder has to be created first; StopServers
    // takes them down in reverse.
    sNginx = std::make_unique<NginxServer>(sServed->Path(), options);
    sXvfb = std::make_unique<XvfbServer>();
}

void UpdaterRunFixture::StopServers()
{
    sXvfb.reset();
    sNginx.reset();
    sServed.reset();
}

std::string UpdaterRunFixture::Publish(const std::string& inSku, const fs::path& inInstaller,
                                       const std::string& inFolder, const std::string& inBaseUrl,
                                       const std::vector<Corvane::Publish::ReleaseComponent>& inComponents)
{
    Release release;
    release.sku = inSku;
    release.version = "2.0.0";
    release.installer = inInstaller.string();
    release.components = inComponents;
    release.outputFolder = (sServed->Path() / inFolder).string();
    // The returned URL always points at this nginx. inBaseUrl changes only the base URL written
    // for the release, so a test can have the answer come from here and the files from another
    // server.
    const std::string served = sNginx->HttpUrl(inFolder.empty() ? "" : "/" + inFolder);
    release.baseUrl = inBaseUrl.empty() ? served : inBaseUrl;
    ReleasePublisher(release).Publish();
    return served;
}

std::unique_ptr<RunningProgram> UpdaterRunFixture::Start(UpdaterRun inRun)
{
    inRun.environment.emplace_back("DISPLAY", sXvfb->Display());
    // A wrapper's words come first, then the program, its options, "--" and the relaunch command.
    // Whatever follows "--" belongs to the product, so new updater options must go in before it.
    std::vector<std::string> arguments = inRun.command;
    arguments.insert(arguments.end(), {"--product-sku", inRun.sku, "--server", inRun.server});
    if (!inRun.affinity.empty()) {
        arguments.insert(arguments.end(), {"--affinity", inRun.affinity});
    }
    arguments.push_back("--");
    arguments.insert(arguments.end(), inRun.relaunch.begin(), inRun.relaunch.end());
    return std::make_unique<RunningProgram>(arguments, inRun.environment, (mHome.Path() / "output.txt").string());
}

std::string UpdaterRunFixture::Log() const
{
    return TestSupport::ReadFile(LogPath());
}

void UpdaterRunFixture::ClickButton(int inX)
{
    const auto window = sXvfb->FindWindow("Auto Update", kWindowTimeoutMs);
    // A failed ASSERT leaves only this method; the calling test goes on unless it checks for a
    // fatal failure.
    ASSERT_TRUE(window) << "the window is not on screen";
    sXvfb->Click(window->x + inX, window->y + kTitleBarHeight + kButtonsY);
}

std::string UpdaterRunFixture::ButtonRowColour(int inX)
{
    return ColourAt(inX, kTitleBarHeight + kButtonsY);
}

bool UpdaterRunFixture::AwaitTitleBar()
{
    const auto window = sXvfb->FindWindow("Auto Update", kWindowTimeoutMs);
    // Each poll takes a new screenshot, 64 pixels from the right edge and 23 down. An unreadable
    // pixel gives "", which never equals the colour, so polling simply continues.
    return window && WaitFor([&] { return ColourAt(window->width - kTitleBarFromRight, kTitleBarHeight / 2) ==
                                          kTitleBarColour; },
                             kWindowTimeoutMs, 100);
}

std::string UpdaterRunFixture::ColourAt(int inX, int inY)
{
    const auto window = sXvfb->FindWindow("Auto Update", kWindowTimeoutMs);
    const TestSupport::TempDir shots; // not in the user's folder, whose files the tests account for
    const fs::path screen = shots.Path() / "screen.png";
    if (!window || !sXvfb->Screenshot(screen)) {
        return "";
    }
    // The screenshot covers the whole screen, so the window's position is added: a window at
    // 100,50 and the point 125,126 give the crop "1x1+225+176".
    const std::string crop = std::to_string(window->x + inX) + "+" + std::to_string(window->y + inY);
    // The one line of ImageMagick's text form ends in the colour, e.g. "(71,70,77)  #47464D  srgb(71,70,77)".
    const auto pixel = TestSupport::RunProgram({"/usr/bin/convert", screen.string(), "-crop", "1x1+" + crop, "-depth",
                                                "8", "txt:-"});
    // The last '#' is taken because ImageMagick's text form opens with a header line that starts
    // with one too. Seven characters are '#' and six hex digits; output without a '#' gives "".
    const std::size_t hash = pixel.output.rfind('#');
    return hash == std::string::npos ? "" : pixel.output.substr(hash, 7);
}

void UpdaterRunFixture::ClickCloseButton()
{
    // A click before the window takes input is lost (seen under load).
    ASSERT_TRUE(AwaitTitleBar()) << "the title bar was never drawn";
    const auto window = sXvfb->FindWindow("Auto Update", kWindowTimeoutMs);
    ASSERT_TRUE(window) << "the window is not on screen";
    // In a window 500 pixels wide this clicks 469 across and 23 down, the middle of the title
    // bar's height.
    sXvfb->Click(window->x + window->width - kCloseButtonFromRight, window->y + kTitleBarHeight / 2);
}

} // namespace UpdaterTests
