/*
 * Prints the reports of an update run. In the text form the failed flag is tested first; among the
 * rest, equal versions read as up to date, while 1.2 and 1.3 read as "updated 1.2 -> 1.3".
 */
#include "ctl/UpdateOutput.h"

#include "ctl/JsonObject.h"

namespace Corvane::Ctl {

void PrintUpdateText(std::ostream& ioOut, std::ostream& ioErr, const std::vector<UpdateReport>& inReports)
{
    for (const UpdateReport& report : inReports) {
        if (report.failed) {
            ioErr << report.sku << ": update failed: " << report.error << "\n";
        } else if (report.from == report.to) {
            ioOut << report.sku << ": up to date (" << report.to << ")\n";
        } else {
            ioOut << report.sku << ": updated " << report.from << " -> " << report.to << "\n";
        }
    }
}

void PrintUpdateJson(std::ostream& ioOut, const std::vector<UpdateReport>& inReports)
{
    std::vector<JsonObject> products;
    for (const UpdateReport& report : inReports) {
        JsonObject json;
        // The outcome does not tell an installed update from a product that was current already,
        // as both are "up-to-date"; from and to show the difference.
        json.Add("sku", report.sku)
            .Add("type", report.type)
            .Add("from", report.from)
            .Add("to", report.to)
            .Add("outcome", report.failed ? "failed" : "up-to-date")
            .Add("error", report.error);
        products.push_back(json);
    }
    JsonObject json;
    json.AddJson("products", JsonArray(products));
    ioOut << json.Text() << "\n";
}

} // namespace Corvane::Ctl
