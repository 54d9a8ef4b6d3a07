// The update's case table, run against the Linux program and, a few rows of
// it, against the Windows one under Wine: products found by JSON version
// files, each served with a scripted installer that records its runs (and
// may write the product's version file), and the exit code, installer runs
// and output updatectl must give.
#pragma once

#include "tests/integration/updatectl/ScanCases.h"

#include <boost/filesystem/path.hpp>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace UpdatectlTests {

// A component of a product's patch: served as a scripted installer that
// records its name, then its run; "installed" writes its info file with the
// served hash into the product's preferences folder.
struct UpdatedComponent {
    std::string name;
    bool installed = false;
};

struct UpdatedProduct {
    std::string sku;
    std::string installed;      // its version file's version; "" for none (not installed)
    std::string latest;         // the server's version
    int silentExit = 0;         // the installer's exit code when run silently, and otherwise
    int otherExit = 0;
    bool writesVersion = false; // the installer writes the latest version into the version file
    int installMs = 0;          // the installer waits that long after recording its run, then makes "SKU.ended"
    std::vector<UpdatedComponent> components = {}; // with any, the main file is a zip package: a patch install
};

struct UpdateCase {
    const char* name;
    std::vector<UpdatedProduct> products;
    Arguments arguments;           // after "update DEFINITION --server URL"
    int exitCode;
    std::vector<std::string> runs; // per product, in order: its installer's runs joined by ";" ("" none)
    std::string lastLine;          // the last line of standard output ("" for none); "$SIZE" for the installer's size
    std::string error;             // how the error output begins ("" for none; "@DEFINITION@" for the file as given)
    bool serverDown = false;
    bool upToDateAfter = false;    // a status afterwards finds every product up to date
};

inline void PrintTo(const UpdateCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

const std::vector<UpdateCase>& UpdateCases();
// The rows the Windows program runs under Wine.
std::vector<UpdateCase> WineUpdateCases();

// Where a case's files go, its answers and installers are served and how updatectl is run.
struct UpdateSite {
    ScanSite files; // its importRegistry unused
    std::function<void(const std::string& inPath, const std::string& inContent)> put; // below the served root
    std::string url;
    boost::filesystem::path downloads; // the Downloads folder updatectl stores the installers in
    std::string installer;             // the scripted installer program served
};

// Writes and serves the case; the arguments of its update.
Arguments PrepareUpdateCase(const UpdateCase& inCase, const UpdateSite& inSite);

// Writes and serves the case, runs its update and expects its outcome.
void RunUpdateCase(const UpdateCase& inCase, const UpdateSite& inSite);

} // namespace UpdatectlTests
