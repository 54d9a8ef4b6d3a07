// The uninstall's case table, run against the Linux program and, a few rows
// of it, against the Windows one under Wine: a definition file whose product
// has a stand-in uninstaller (in a folder with a space) that records how it
// was started and exits with the case's code, and the exit code and output
// updatectl must give.
#pragma once

#include "tests/integration/updatectl/CtlRun.h"
#include "tests/integration/updatectl/ScanCases.h"

#include <boost/filesystem/path.hpp>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace UpdatectlTests {

using Lines = std::vector<std::string>;

// "$" stands for the case's folder as in ScanCase: escaped in a JSON output,
// plain in a text output and the error line.
struct UninstallCase {
    const char* name;
    bool uninstaller;     // whether the stand-in is at the path the definition names
    int uninstallerExit;  // the code it exits with
    Arguments arguments;  // after "uninstall DEFINITION"; "" for no definition file
    int exitCode;
    std::string out;      // the whole standard output
    std::string errorStart; // how the first error line begins ("@DEFINITION@" for the file as given); "" for none
    bool ran;             // whether the stand-in ran (silently, by its path)
};

inline void PrintTo(const UninstallCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

const std::vector<UninstallCase>& UninstallCases();
// The rows the Windows program runs under Wine.
std::vector<UninstallCase> WineUninstallCases();

// Where a case's files go, how its stand-in uninstaller is made and read, and how updatectl runs.
struct UninstallSite {
    ScanSite files; // its run is not used
    std::function<void(const boost::filesystem::path& inPath)> placeUninstaller;
    // inArguments after the program, the stand-in exiting with inExitCode.
    std::function<CtlOutcome(const Arguments& inArguments, int inExitCode)> run;
    std::function<std::vector<Lines>()> runs; // the arguments of each run of the stand-in, program first
};

// Writes the case's files, runs its uninstall and expects its outcome.
void RunUninstallCase(const UninstallCase& inCase, const UninstallSite& inSite);

} // namespace UpdatectlTests
