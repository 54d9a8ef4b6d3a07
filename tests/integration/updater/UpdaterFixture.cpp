#include "tests/integration/updater/UpdaterFixture.h"

#include "tools/publish/ReleasePublisher.h"

#include <boost/filesystem/operations.hpp>

#include <chrono>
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

} // namespace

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

FaultServer::Reply PartialReply(const std::string& inContent, std::size_t inStart)
{
    if (inStart == 0) {
        return FaultServer::Make("200 OK", inContent);
    }
    return FaultServer::Make("206 Partial Content", inContent.substr(inStart),
                             "Content-Range: bytes " + std::to_string(inStart) + "-" +
                                 std::to_string(inContent.size() - 1) + "/" + std::to_string(inContent.size()) + "\r\n");
}

std::unique_ptr<TestSupport::TempDir> UpdaterFixture::sServed;
std::unique_ptr<NginxServer> UpdaterFixture::sNginx;
std::unique_ptr<XvfbServer> UpdaterFixture::sXvfb;

void UpdaterFixture::SetUpTestSuite()
{
    sServed = std::make_unique<TestSupport::TempDir>();
    NginxServer::Options options;
    options.extraDirectives = "  location /slow/ { limit_rate 1m; }\n  default_type application/json;";
    options.recordedHeaders = {"http_x_affinity"};
    sNginx = std::make_unique<NginxServer>(sServed->Path(), options);
    sXvfb = std::make_unique<XvfbServer>();
}

void UpdaterFixture::TearDownTestSuite()
{
    sXvfb.reset();
    sNginx.reset();
    sServed.reset();
}

void UpdaterFixture::SetUp()
{
    fs::create_directories(Downloads());
    fs::create_directories(mHome.Path() / "My Product");
    fs::copy_file(FIXTURES_DIR "/fake-product.sh", mProduct);
}

fs::path UpdaterFixture::MakeInstaller(const std::string& inName, std::size_t inSize)
{
    const fs::path installer = mHome.Path() / inName;
    std::string script = TestSupport::ReadFile(FIXTURES_DIR "/fake-installer.sh");
    while (script.size() < inSize) {
        script += "# padding padding padding padding padding padding padding padding padding\n";
    }
    TestSupport::WriteFile(installer, script);
    return installer;
}

std::string UpdaterFixture::Publish(const std::string& inSku, const fs::path& inInstaller,
                                    const std::string& inFolder, const std::string& inBaseUrl)
{
    Release release;
    release.sku = inSku;
    release.version = "2.0.0";
    release.installer = inInstaller.string();
    release.outputFolder = (sServed->Path() / inFolder).string();
    const std::string served = sNginx->HttpUrl(inFolder.empty() ? "" : "/" + inFolder);
    release.baseUrl = inBaseUrl.empty() ? served : inBaseUrl;
    ReleasePublisher(release).Publish();
    return served;
}

std::unique_ptr<RunningProgram> UpdaterFixture::StartUpdater(const std::string& inSku, const std::string& inServer,
                                                             Environment inEnvironment,
                                                             const std::string& inAffinity,
                                                             const std::vector<std::string>& inWrapper)
{
    inEnvironment.insert(inEnvironment.end(),
                         {{"DISPLAY", sXvfb->Display()},
                          {"HOME", mHome.Path().string()},
                          {"XDG_DOWNLOAD_DIR", Downloads().string()},
                          {"INSTALLER_RECORD", mInstallerRecord.string()},
                          {"PRODUCT_RECORD", mProductRecord.string()},
                          {"UPDATER_LOG", "file=" + (mHome.Path() / "updater.log").string() + ",level=info"}});
    std::vector<std::string> arguments = inWrapper;
    arguments.insert(arguments.end(), {UPDATER_BINARY_PATH, "--product-sku", inSku, "--server", inServer});
    if (!inAffinity.empty()) {
        arguments.insert(arguments.end(), {"--affinity", inAffinity});
    }
    arguments.insert(arguments.end(), {"--", "\"" + mProduct.string() + "\"", "--mode", "fresh start"});
    return std::make_unique<RunningProgram>(arguments, inEnvironment, (mHome.Path() / "output.txt").string());
}

std::string UpdaterFixture::Log() const
{
    return TestSupport::ReadFile(mHome.Path() / "updater.log");
}

Lines UpdaterFixture::ExpectedRelaunch(bool inFailed) const
{
    Lines lines{mProduct.string(), "--mode", "fresh", "start"};
    if (inFailed) {
        lines.push_back("--disable-auto-update");
    }
    return lines;
}

bool UpdaterFixture::DownloadsEmpty() const
{
    return fs::is_empty(Downloads());
}

void UpdaterFixture::ClickButton(int inX)
{
    const auto window = sXvfb->FindWindow("Auto Update", kWindowTimeoutMs);
    ASSERT_TRUE(window) << "the window is not on screen";
    sXvfb->Click(window->x + inX, window->y + kTitleBarHeight + kButtonsY);
}

void UpdaterFixture::ClickCloseButton()
{
    const auto window = sXvfb->FindWindow("Auto Update", kWindowTimeoutMs);
    ASSERT_TRUE(window) << "the window is not on screen";
    sXvfb->Click(window->x + window->width - kCloseButtonFromRight, window->y + kTitleBarHeight / 2);
}

} // namespace UpdaterTests
