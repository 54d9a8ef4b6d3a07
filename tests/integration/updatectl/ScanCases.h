// The scan's case table, run against the Linux program and, a few rows of
// it, against the Windows one under Wine: the definition file, the files and
// registry values it finds, and the exit code and output updatectl must give.
#pragma once

#include "tests/integration/updatectl/CtlRun.h"

#include <boost/filesystem/path.hpp>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace UpdatectlTests {

// A file of the case's folder: its name there and its bytes.
struct ScanFile {
    std::string name;
    std::string content;
};

// In a case's texts "$" stands for the case's folder as updatectl names it:
// escaped as a JSON string (or a registry export's) escapes it, except in a
// text output, which names it plainly.
struct ScanCase {
    const char* name;
    std::string definition;      // written as the case folder's "scanner.json"; "" writes none
    std::vector<ScanFile> files;
    std::string registry;        // registry export lines after the header; "" for none
    Arguments arguments;         // after "scan DEFINITION"
    int exitCode;
    std::string out;             // the whole standard output
    std::string errorStart;      // how the first error line begins ("@DEFINITION@" for the file as
                                 // given); "" for no error output
};

inline void PrintTo(const ScanCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

const std::vector<ScanCase>& ScanCases();
// The rows the Windows program runs under Wine.
std::vector<ScanCase> WineScanCases();

// JSON values joined by ", ", for the inside of an array.
std::string JoinedJson(const std::vector<std::string>& inValues);

// A Windows executable image whose version resource says a.b.c.d.
std::string VersionedExecutable(std::uint16_t inA, std::uint16_t inB, std::uint16_t inC, std::uint16_t inD);

// Where a case's files go and how updatectl is run on them.
struct ScanSite {
    boost::filesystem::path folder;                                            // this machine's path
    std::function<std::string(const boost::filesystem::path& inPath)> nameOf; // as updatectl names it
    std::function<void(const boost::filesystem::path& inExportFile)> importRegistry;
    std::function<CtlOutcome(const Arguments& inArguments)> run;               // inArguments after the program
};

// The folder as updatectl names it, escaped as a JSON string escapes it.
std::string EscapedFolder(const ScanSite& inSite);

// Writes the files and the definition ("$" for the escaped folder; "" for
// none) in the site's folder; the definition file's path there.
boost::filesystem::path WriteDefinition(const std::string& inDefinition, const std::vector<ScanFile>& inFiles,
                                        const ScanSite& inSite);

// Writes the case's files, runs its scan and expects its outcome.
void RunScanCase(const ScanCase& inCase, const ScanSite& inSite);

} // namespace UpdatectlTests
