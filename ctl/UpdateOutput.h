#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Corvane::Ctl {

// How one product's update ended. Plain data.
struct UpdateReport {
    std::string sku;
    std::string type;
    std::string from; // the installed version before
    std::string to;   // the server's latest
    bool failed = false;
    std::string error; // why it failed, on one line; empty when it did not
};

// "SKU: updated FROM -> TO" or "SKU: up to date (TO)" on ioOut, a line a
// product; each failure as "SKU: update failed: ERROR" on ioErr.
void PrintUpdateText(std::ostream& ioOut, std::ostream& ioErr, const std::vector<UpdateReport>& inReports);

// One JSON document: products with sku, type, from, to, outcome
// ("up-to-date" or "failed") and error.
void PrintUpdateJson(std::ostream& ioOut, const std::vector<UpdateReport>& inReports);

} // namespace Corvane::Ctl
