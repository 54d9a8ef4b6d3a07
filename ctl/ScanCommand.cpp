/*
 * Turns one definition file into a printed list of what is installed. An absent scan result ends
 * the run with kCannotTell before this code prints anything; otherwise the products go to the
 * context's output as JSON or text.
 */
#include "ctl/ScanCommand.h"

#include "ctl/CommonOptions.h"
#include "ctl/DefinitionScan.h"
#include "ctl/ExitCode.h"
#include "ctl/ScanOutput.h"

namespace Corvane::Ctl {

namespace {

int RunScan(const CommandContext& inContext)
{
    const std::optional<ScannedDefinition> scanned = ScanDefinition(inContext);
    if (!scanned) {
        return kCannotTell;
    }
    if (inContext.options.Flag(kJsonOption)) {
        // Only the JSON form carries the definition's version.
        PrintScanJson(inContext.out, scanned->version, scanned->products);
    } else {
        PrintScanText(inContext.out, scanned->products);
    }
    return kNothingPending;
}

} // namespace

const Command& ScanCommand()
{
    static const Command command = {
        "scan",
        "Find the installed version of every product a definition file lists; ask no server.",
        {"DEFINITION"},
        {},
        &RunScan,
    };
    return command;
}

} // namespace Corvane::Ctl
