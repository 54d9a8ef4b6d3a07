// The status's case table, run against the Linux program and, a few rows
// of it, against the Windows one under Wine: the definition file and the
// files it finds, what the server answers, and the requests, exit code and
// output updatectl must give.
#pragma once

#include "tests/integration/updatectl/ScanCases.h"

#include <boost/property_tree/ptree.hpp>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace UpdatectlTests {

// A served answer: its path below "api/resources/" and its entries.
struct Served {
    std::string path;
    std::vector<std::string> entries;
};

struct StatusCase {
    const char* name;
    std::string definition; // "$" for the case's folder
    std::vector<ScanFile> files;
    std::vector<Served> served;
    Arguments arguments;               // after "status DEFINITION --server URL"
    int exitCode;
    std::string out;                   // the whole standard output
    std::vector<std::string> errors;   // the error lines ("@DEFINITION@" for the file as given)
    std::vector<std::string> requests; // the resources paths asked for, in order, below "api/resources/"
    bool serverDown = false;           // the requests go to a port nobody listens on
};

inline void PrintTo(const StatusCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

const std::vector<StatusCase>& StatusCases();
// The rows the Windows program runs under Wine.
std::vector<StatusCase> WineStatusCases();

// Where a case's files go, its answers are served and how updatectl is run.
struct StatusSite {
    ScanSite files; // its importRegistry unused
    std::function<void(const std::string& inPath, const std::string& inContent)> put; // below the served root
    std::string url;
    // The server's requests so far, once there are at least that many.
    std::function<std::vector<boost::property_tree::ptree>(std::size_t inAtLeast)> requests;
};

// Writes and serves the case, runs its status and expects its outcome.
void RunStatusCase(const StatusCase& inCase, const StatusSite& inSite);

} // namespace UpdatectlTests
