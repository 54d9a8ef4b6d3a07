// Runs one case of the outcome table (OutcomeCase.h) against an updater
// program: serves the case's answer, starts the updater, clicks what the case
// clicks and checks the ending. How the updater is started and how its
// installer and product runs are seen is the derived fixture's business.
// Everything here runs on the test's own thread.
#pragma once

#include "tests/integration/updater/OutcomeCase.h"
#include "tests/integration/updater/UpdaterRunFixture.h"

#include <boost/filesystem/path.hpp>

#include <memory>
#include <string>
#include <vector>

namespace UpdaterTests {

// Where the server holds the installer's download when the window is closed.
enum class Stall {
    MidBody,      // half the installer sent, then nothing
    RefusedBody,  // a 500 whose body stops after 100 bytes
    MidHead,      // the status line alone
    TlsHandshake, // an HTTPS download from a server that never answers the handshake
};

std::string StallName(Stall inStall);

// Long enough for a loaded machine, well below the 60 s receive timeout.
constexpr int kQuitTimeoutMs = 20000;

class OutcomeFixture : public UpdaterRunFixture
{
protected:
    void RunOutcomeCase(const OutcomeCase& inCase);
    // Closes the window while the server holds the download: the updater
    // ends at once (the time is printed), with exit code 0 and no relaunch.
    void CloseWhileTheServerStalls(Stall inStall);

    // Sets the permalink of the sku's published release.
    void SetPermalink(const std::string& inSku, const std::string& inPermalink) const;

    // The installer, padded to inSize bytes.
    virtual boost::filesystem::path MakeInstaller(const std::string& inName, std::size_t inSize) = 0;
    // Starts the updater for a case; its installer reads INSTALLER_EXIT_CODES and INSTALLER_SLEEP.
    virtual std::unique_ptr<TestSupport::RunningProgram> StartCase(const std::string& inSku,
                                                                   const std::string& inServer,
                                                                   const std::string& inAffinity,
                                                                   Environment inEnvironment) = 0;
    // A file of this machine as the updater names it.
    virtual std::string HostPath(const boost::filesystem::path& inPath) const = 0;
    // The installer's runs so far, each as its program and arguments.
    virtual std::vector<Lines> InstallerCommands() const = 0;
    // A file of Downloads as the updater names it, and the folder here.
    virtual std::string DownloadedAs(const std::string& inName) const = 0;
    virtual boost::filesystem::path DownloadsFolder() const = 0;
    // Checks after the updater has ended.
    virtual void ExpectRelaunched(bool inFailed) = 0;
    virtual void ExpectNotRelaunched() = 0;
    // What else each installer run recorded of how it was started.
    virtual void ExpectRunsStartedAsLaunched(const boost::filesystem::path& /*inPublished*/) {}
    virtual std::string ScreenshotName(const std::string& inWhat) const = 0;
    // The files the product and the installer write on each run.
    virtual boost::filesystem::path ProductRecordFile() const = 0;
    virtual boost::filesystem::path InstallerRecordFile() const = 0;

private:
    // Publishes the case's release and programs ioFaults; returns the server URL.
    std::string Serve(const OutcomeCase& inCase, const std::string& inSku, TestSupport::FaultServer& ioFaults,
                      Environment& ioEnvironment);
    void AwaitEnding(const OutcomeCase& inCase);
    void ExpectInstallerRuns(const OutcomeCase& inCase);
    void ExpectLeft(const OutcomeCase& inCase);
    void ExpectAsked(const OutcomeCase& inCase, const std::string& inSku,
                     const TestSupport::FaultServer& inFaults) const;
    void ExpectAnswerAsked(const std::string& inSku, const std::string& inAffinity) const;
    // Prints how long after the updater's last log line, and after the
    // installer's run, the relaunched product started (the files' times).
    void PrintRelaunchDelay(const OutcomeCase& inCase) const;

    boost::filesystem::path mPublished;
};

std::string OutcomeCaseName(const ::testing::TestParamInfo<OutcomeCase>& inInfo);

} // namespace UpdaterTests
