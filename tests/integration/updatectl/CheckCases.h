// The check's case table, run against the Linux program and, a few rows of
// it, against the Windows one under Wine: what is served for the product,
// the command line, and the exit code and output updatectl must give.
#pragma once

#include "tests/integration/updatectl/CtlRun.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace UpdatectlTests {

struct CheckCase {
    const char* name;
    std::string answer;     // served for the case's sku and type ("@SKU@" stands for the sku); "" serves nothing
    Arguments arguments;    // after "check --product-sku SKU --server URL"
    int exitCode;
    std::string out;        // the whole standard output ("@SKU@" for the sku)
    std::string errorLine;  // the first error line ("@SKU@" for the sku); "" for no error output
    std::string type = "soft";
    bool serverDown = false; // the request goes to a port nobody listens on
};

inline void PrintTo(const CheckCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

const std::vector<CheckCase>& CheckCases();
// The rows the Windows program runs under Wine.
std::vector<CheckCase> WineCheckCases();

// A resources answer's entry: the sku, the version, a size of 1234 bytes
// and members to add (JSON text after a comma).
std::string ResourceEntry(const std::string& inSku, const std::string& inVersion, const std::string& inMembers = "");
// A resources answer with that one entry.
std::string OneEntryAnswer(const std::string& inSku, const std::string& inVersion, const std::string& inMembers = "");

// Where a case is served and how updatectl is run.
struct CheckSite {
    std::function<void(const std::string& inPath, const std::string& inContent)> put; // below the served root
    std::string url;
    std::function<CtlOutcome(const Arguments& inArguments)> run; // inArguments after the program
};

// Serves the case, runs its check and expects its outcome.
void RunCheckCase(const CheckCase& inCase, const CheckSite& inSite);

} // namespace UpdatectlTests
