// The Windows build of the updater (updater.exe) under Wine, in the Wine
// prefix of the test's CTest slot (a copy of the shared one), against the
// suite's nginx: Windows programs stand in for
// the installer and the product and record how Windows started them. The
// tests are skipped when the Windows build or Wine is missing, but fail then
// under CI or when UPDATER_WIN64_E2E_REQUIRED is set. Everything here runs on
// the test's thread.
#pragma once

#include "tests/integration/updater/OutcomeFixture.h"

#include <boost/filesystem/path.hpp>
#include <boost/property_tree/ptree.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace UpdaterTests {

using Records = std::vector<boost::property_tree::ptree>;

// The elements of a record's "arguments" list.
Lines ArgumentsOf(const boost::property_tree::ptree& inRecord);

class WineUpdaterFixture : public OutcomeFixture
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite() { StopServers(); }
    void SetUp() override;
    // Ends every Windows process of the prefix: the next test starts a Wine
    // session of its own, on its own display.
    void TearDown() override;
    static void EndWineSession();
    // Waits until every Windows process of the prefix has ended by itself; false when they never do.
    static bool AwaitWineSessionEnd();

    // The Windows build's folder, from UPDATER_WIN64_BUILD or the build setting.
    static boost::filesystem::path WindowsBuild();
    // The path Wine gives a file of this machine (its Z: drive).
    static std::string WindowsPath(const boost::filesystem::path& inPath);

    // The test installer under another name, padded to inSize bytes.
    boost::filesystem::path MakeInstaller(const std::string& inName, std::size_t inSize = 0) override;

    std::unique_ptr<TestSupport::RunningProgram> StartUpdater(const std::string& inSku, const std::string& inServer,
                                                              Environment inEnvironment = {},
                                                              const std::string& inAffinity = "");

    std::unique_ptr<TestSupport::RunningProgram> StartCase(const std::string& inSku, const std::string& inServer,
                                                           const std::string& inAffinity,
                                                           Environment inEnvironment) override
    {
        return StartUpdater(inSku, inServer, std::move(inEnvironment), inAffinity);
    }
    std::string HostPath(const boost::filesystem::path& inPath) const override { return WindowsPath(inPath); }
    std::vector<Lines> InstallerCommands() const override;
    std::string DownloadedAs(const std::string& inName) const override { return WindowsDownloads(inName); }
    boost::filesystem::path DownloadsFolder() const override { return Downloads(); }
    // The product was started once more, as Windows splits its command line.
    void ExpectRelaunched(bool inFailed) override;
    // Once the Wine session has ended, a relaunched product would have recorded its run.
    void ExpectNotRelaunched() override;
    // Each run's command line, program, working folder and confirm file.
    void ExpectRunsStartedAsLaunched(const boost::filesystem::path& inPublished) override;
    boost::filesystem::path ProductRecordFile() const override { return mProductRecord; }
    boost::filesystem::path InstallerRecordFile() const override { return mInstallerRecord; }
    std::string ScreenshotName(const std::string& inWhat) const override
    {
        return "wine-updater-" + inWhat + ".png";
    }

    // Runs a program in the prefix (a Windows program's path, or one of Wine's
    // own such as "reg"); its exit code.
    static int RunWine(const std::vector<std::string>& inArguments, int inTimeoutMs);
    // Runs a tool so, then ends its session (which has no display) at once:
    // the server saves the registry as it goes down.
    static int RunWineTool(const std::vector<std::string>& inArguments, int inTimeoutMs);

    Records InstallerRuns() const { return ReadRecords(mInstallerRecord); }
    Records ProductRuns() const { return ReadRecords(mProductRecord); }
    // Waits until the relaunched product has recorded its run; false when it never does.
    bool WaitForProduct() const;

    // The product's arguments as Windows splits its command line, and the command line.
    Lines ExpectedRelaunch(bool inFailed) const;
    std::string ExpectedRelaunchLine(bool inFailed) const;

    // The prefix user's Downloads folder (FOLDERID_Downloads), here and as Windows names it.
    boost::filesystem::path Downloads() const { return UserFolder(mDownloadsName); }
    std::string WindowsDownloads(const std::string& inName) const;
    bool DownloadsEmpty() const;
    // What the folder holds, with sizes, for a failure message.
    std::string DownloadsListing() const;
    // Moves the user's Downloads folder to a new folder of that name (UTF-8)
    // in the profile, as Explorer does (User Shell Folders); TearDown moves it back.
    void MoveDownloads(const std::string& inName);

    static boost::filesystem::path sPrefix;
    static std::string sUser;
    std::string mProgram = "updater.exe"; // the updater program of the Windows build the test runs
    boost::filesystem::path mProduct = mHome.Path() / "My Product" / "product.exe";
    boost::filesystem::path mInstallerRecord = mHome.Path() / "installer-runs.json";
    boost::filesystem::path mProductRecord = mHome.Path() / "product-runs.json";
    std::string mDownloadsName = "Downloads";

private:
    static boost::filesystem::path UserFolder(const std::string& inName);
    // Sets the user's Downloads folder to inWindowsPath through the registry.
    static bool SetDownloadsSetting(const std::string& inWindowsPath);
    static Records ReadRecords(const boost::filesystem::path& inPath);
    static bool MakePrefix();
    static bool sReady;
};

} // namespace UpdaterTests
