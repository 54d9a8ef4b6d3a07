// The Linux updater binary under Xvfb, against a real nginx serving published
// releases whose installer and product are small scripts that record their
// arguments. Everything here runs on the test's own thread.
#pragma once

#include "tests/integration/updater/OutcomeFixture.h"
#include "tests/support/TestPaths.h"

#include <boost/filesystem/path.hpp>

#include <memory>
#include <string>
#include <vector>

namespace UpdaterTests {

class UpdaterFixture : public OutcomeFixture
{
protected:
    static void SetUpTestSuite() { StartServers(true); }
    static void TearDownTestSuite() { StopServers(); }
    void SetUp() override;

    // An installer script padded to inSize bytes, so downloads take some time.
    boost::filesystem::path MakeInstaller(const std::string& inName, std::size_t inSize = 0) override;

    std::unique_ptr<TestSupport::RunningProgram> StartUpdater(const std::string& inSku, const std::string& inServer,
                                                              Environment inEnvironment = {},
                                                              const std::string& inAffinity = "",
                                                              const std::vector<std::string>& inWrapper = {});

    std::unique_ptr<TestSupport::RunningProgram> StartCase(const std::string& inSku, const std::string& inServer,
                                                           const std::string& inAffinity,
                                                           Environment inEnvironment) override;
    std::string HostPath(const boost::filesystem::path& inPath) const override { return inPath.string(); }
    std::vector<Lines> InstallerCommands() const override;
    std::string DownloadedAs(const std::string& inName) const override { return (Downloads() / inName).string(); }
    boost::filesystem::path DownloadsFolder() const override { return Downloads(); }
    // The updater has ended: the product it replaced itself with has, too.
    void ExpectRelaunched(bool inFailed) override { EXPECT_EQ(Relaunched(), ExpectedRelaunch(inFailed)); }
    void ExpectNotRelaunched() override;
    boost::filesystem::path ProductRecordFile() const override { return mProductRecord; }
    boost::filesystem::path InstallerRecordFile() const override { return mInstallerRecord; }
    std::string ScreenshotName(const std::string& inWhat) const override { return "updater-" + inWhat + ".png"; }

    Lines Relaunched() const { return TestSupport::ReadLines(mProductRecord); }
    Lines InstallerRuns() const { return TestSupport::ReadLines(mInstallerRecord); }
    Lines ExpectedRelaunch(bool inFailed) const;
    boost::filesystem::path Downloads() const { return mUserHome / "Downloads"; }
    bool DownloadsEmpty() const;
    // HOME becomes a folder of that name below the test's folder, with the
    // product in it; Downloads is then found from HOME alone.
    void UseHomeNamed(const std::string& inName);

    std::string mProgram = TestPaths::Updater(); // the updater program the test runs
    std::string mLogLevel = "info";              // the level of every channel of the run's log
    boost::filesystem::path mUserHome = mHome.Path();
    bool mDownloadsFromHome = false;
    boost::filesystem::path mProduct = mHome.Path() / "My Product" / "product.sh";
    boost::filesystem::path mInstallerRecord = mHome.Path() / "installer-runs.txt";
    boost::filesystem::path mProductRecord = mHome.Path() / "relaunched.txt";
};

} // namespace UpdaterTests
