/*
 * Prints the result of one uninstall. The text form writes only on success, while the JSON form
 * writes a document either way, with the result in outcome and the reason in error.
 */
#include "ctl/UninstallOutput.h"

#include "ctl/JsonObject.h"

namespace Corvane::Ctl {

void PrintUninstallText(std::ostream& ioOut, const UninstallOutcome& inOutcome)
{
    if (inOutcome.succeeded) {
        ioOut << inOutcome.sku << " (" << inOutcome.type << "): uninstalled (was " << inOutcome.from << ")\n";
    }
}

void PrintUninstallJson(std::ostream& ioOut, const UninstallOutcome& inOutcome)
{
    JsonObject json;
    json.Add("sku", inOutcome.sku)
        .Add("type", inOutcome.type)
        .Add("from", inOutcome.from)
        .Add("outcome", inOutcome.succeeded ? "uninstalled" : "failed")
        .Add("error", inOutcome.error);
    ioOut << json.Text() << "\n";
}

} // namespace Corvane::Ctl
