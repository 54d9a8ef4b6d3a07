#pragma once

#include <ostream>
#include <string>

namespace Corvane::Ctl {

// How one uninstall ended. Plain data.
struct UninstallOutcome {
    std::string sku;
    std::string type;
    std::string from;  // the version the scan found before
    bool succeeded = false;
    std::string error; // one line; empty when it succeeded
};

// On success "SKU (TYPE): uninstalled (was V)"; nothing on failure, whose
// line goes to stderr.
void PrintUninstallText(std::ostream& ioOut, const UninstallOutcome& inOutcome);

// One JSON document: sku, type, from, outcome ("uninstalled" or "failed") and error ("" when none).
void PrintUninstallJson(std::ostream& ioOut, const UninstallOutcome& inOutcome);

} // namespace Corvane::Ctl
