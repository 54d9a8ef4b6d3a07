// Whole runs of a real updater program under Xvfb against a real nginx: the
// servers a suite shares, publishing releases, starting the updater and
// clicking its window. What the updater is (the Linux program, or the Windows
// one under Wine) is the derived fixture's business. Everything here runs on
// the test's own thread.
#pragma once

#include "tests/support/ChildProcess.h"
#include "tests/support/FaultServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbServer.h"
#include "tools/publish/Release.h"

#include <boost/filesystem/path.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace UpdaterTests {

using Lines = std::vector<std::string>;
using Environment = std::vector<std::pair<std::string, std::string>>;

constexpr int kRunTimeoutMs = 60000;
// Generous: a sanitizer build or Wine on a busy machine starts slowly; found windows return at once.
constexpr int kWindowTimeoutMs = 30000;

// The panel's buttons, a quarter and three quarters across.
constexpr int kLaunchInstallerX = 125;
constexpr int kQuitX = 375;

// The one file of the zip package MakeZipPackage writes, and its text.
inline const std::string kPackedFile = "pack/readme.txt";
inline const std::string kPackedText = "unpacked by the updater";

bool WaitFor(const std::function<bool()>& inCondition, int inTimeoutMs, int inPollMs = 50);

// The answer to an open-ended range from inStart (a whole answer from 0).
TestSupport::FaultServer::Reply PartialReply(const std::string& inContent, std::size_t inStart);

// How one run of the updater is started.
struct UpdaterRun {
    std::vector<std::string> command; // the program, after whatever starts it
    std::string sku;
    std::string server;
    std::string affinity;                 // none when empty
    std::vector<std::string> relaunch;    // what follows "--"
    Environment environment;              // DISPLAY is added
};

class UpdaterRunFixture : public ::testing::Test
{
protected:
    // A zip package "content-pack.zip" in the test's folder holding kPackedFile.
    boost::filesystem::path MakeZipPackage() const;

    // Starts the suite's nginx (also over HTTPS with the test certificates
    // when inHttps) and X server.
    static void StartServers(bool inHttps);
    static void StopServers();

    // Publishes a release below the served folder; returns the server URL to give --server.
    std::string Publish(const std::string& inSku, const boost::filesystem::path& inInstaller,
                        const std::string& inFolder = "", const std::string& inBaseUrl = "",
                        const std::vector<Corvane::Publish::ReleaseComponent>& inComponents = {});

    // Output goes to output.txt in the test's folder.
    std::unique_ptr<TestSupport::RunningProgram> Start(UpdaterRun inRun);

    // The updater's log, which derived fixtures have written to updater.log in the test's folder.
    std::string Log() const;
    boost::filesystem::path LogPath() const { return mHome.Path() / "updater.log"; }

    // A click on the panel's button row, inX pixels across.
    void ClickButton(int inX);
    void ClickCloseButton();
    // The colour on screen at the button row, inX pixels across the panel,
    // as "#RRGGBB"; empty when the window is not on screen.
    std::string ButtonRowColour(int inX);
    // Waits until the title bar beside the close button is drawn: the
    // window is in its place and its program takes input. False when it never is.
    bool AwaitTitleBar();

    // The colour on screen inX, inY pixels from the window's top left corner, as ButtonRowColour.
    std::string ColourAt(int inX, int inY);

    static std::unique_ptr<TestSupport::TempDir> sServed;
    static std::unique_ptr<TestSupport::NginxServer> sNginx;
    static std::unique_ptr<TestSupport::XvfbServer> sXvfb;
    TestSupport::TempDir mHome;
};

} // namespace UpdaterTests
