// The Linux updater binary under Xvfb, against a real nginx serving published
// releases whose installer and product are small scripts that record their
// arguments. Everything here runs on the test's own thread.
#pragma once

#include "tests/integration/updater/UpdaterRunFixture.h"

#include <boost/filesystem/path.hpp>

#include <memory>
#include <string>
#include <vector>

namespace UpdaterTests {

class UpdaterFixture : public UpdaterRunFixture
{
protected:
    static void SetUpTestSuite() { StartServers(false); }
    static void TearDownTestSuite() { StopServers(); }
    void SetUp() override;

    // An installer script padded to inSize bytes, so downloads take some time.
    boost::filesystem::path MakeInstaller(const std::string& inName, std::size_t inSize = 0);

    std::unique_ptr<TestSupport::RunningProgram> StartUpdater(const std::string& inSku, const std::string& inServer,
                                                              Environment inEnvironment = {},
                                                              const std::string& inAffinity = "",
                                                              const std::vector<std::string>& inWrapper = {});

    Lines Relaunched() const { return TestSupport::ReadLines(mProductRecord); }
    Lines InstallerRuns() const { return TestSupport::ReadLines(mInstallerRecord); }
    Lines ExpectedRelaunch(bool inFailed) const;
    boost::filesystem::path Downloads() const { return mHome.Path() / "Downloads"; }
    bool DownloadsEmpty() const;

    boost::filesystem::path mProduct = mHome.Path() / "My Product" / "product.sh";
    boost::filesystem::path mInstallerRecord = mHome.Path() / "installer-runs.txt";
    boost::filesystem::path mProductRecord = mHome.Path() / "relaunched.txt";
};

} // namespace UpdaterTests
