// The real updater binary under Xvfb, against a real nginx serving published
// releases whose installer and product are small scripts that record their
// arguments. Everything here runs on the test's own thread.
#pragma once

#include "tests/support/ChildProcess.h"
#include "tests/support/FaultServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbServer.h"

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
// Generous: a sanitizer build on a busy machine starts slowly; found windows return at once.
constexpr int kWindowTimeoutMs = 30000;

bool WaitFor(const std::function<bool()>& inCondition, int inTimeoutMs, int inPollMs = 50);

// The answer to an open-ended range from inStart (a whole answer from 0).
TestSupport::FaultServer::Reply PartialReply(const std::string& inContent, std::size_t inStart);

class UpdaterFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // An installer script padded to inSize bytes, so downloads take some time.
    boost::filesystem::path MakeInstaller(const std::string& inName, std::size_t inSize = 0);

    // Publishes a release below the served folder; returns the server URL to give --server.
    std::string Publish(const std::string& inSku, const boost::filesystem::path& inInstaller,
                        const std::string& inFolder = "", const std::string& inBaseUrl = "");

    std::unique_ptr<TestSupport::RunningProgram> StartUpdater(const std::string& inSku, const std::string& inServer,
                                                              Environment inEnvironment = {},
                                                              const std::string& inAffinity = "",
                                                              const std::vector<std::string>& inWrapper = {});

    Lines Relaunched() const { return TestSupport::ReadLines(mProductRecord); }
    Lines InstallerRuns() const { return TestSupport::ReadLines(mInstallerRecord); }
    std::string Log() const;
    Lines ExpectedRelaunch(bool inFailed) const;
    boost::filesystem::path Downloads() const { return mHome.Path() / "Downloads"; }
    bool DownloadsEmpty() const;
    // A click on the panel's button row, inX pixels across.
    void ClickButton(int inX);
    void ClickCloseButton();

    static std::unique_ptr<TestSupport::TempDir> sServed;
    static std::unique_ptr<TestSupport::NginxServer> sNginx;
    static std::unique_ptr<TestSupport::XvfbServer> sXvfb;
    TestSupport::TempDir mHome;
    boost::filesystem::path mProduct = mHome.Path() / "My Product" / "product.sh";
    boost::filesystem::path mInstallerRecord = mHome.Path() / "installer-runs.txt";
    boost::filesystem::path mProductRecord = mHome.Path() / "relaunched.txt";
};

} // namespace UpdaterTests
