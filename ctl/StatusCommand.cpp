/*
 * Scans a definition file, has the server queried about the products found, prints the records and
 * turns their statuses into an exit code. The scan and the query each return an empty optional on
 * failure, which ends the run with kCannotTell before the printing starts.
 */
#include "ctl/StatusCommand.h"

#include "ctl/CommonOptions.h"
#include "ctl/DefinitionScan.h"
#include "ctl/ExitCode.h"
#include "ctl/ProductQuery.h"
#include "ctl/StatusOutput.h"

#include <Corvane/UpdateManager/UpdateManager.h>

#include <algorithm>

namespace Corvane::Ctl {

namespace {

int RunStatus(const CommandContext& inContext)
{
    const std::optional<ScannedDefinition> scanned = ScanDefinition(inContext);
    if (!scanned) {
        return kCannotTell;
    }
    // Declared before products, whose pointers lead to product records read from the manager:
    // locals are destroyed in reverse order, so the manager outlives them.
    UpdateManager::UpdateManager manager("", ServerUrl(inContext), RequestHeaders(inContext));
    const std::optional<ProductRecords> products = AskServer(inContext, manager, scanned->products);
    if (!products) {
        return kCannotTell;
    }
    if (inContext.options.Flag(kJsonOption)) {
        PrintStatusJson(inContext.out, *products);
    } else {
        PrintStatusText(inContext.out, *products);
    }
    // Only UpdateNeeded makes the exit code kUpdateAvailable. An empty list gives kNothingPending,
    // as any_of is false on an empty range.
    const bool pending =
        std::any_of(products->begin(), products->end(), [](const UpdateManager::ProductRecord* inProduct) {
            return inProduct->Status() == UpdateManager::ProductStatus::UpdateNeeded;
        });
    return pending ? kUpdateAvailable : kNothingPending;
}

} // namespace

const Command& StatusCommand()
{
    static const Command command = {
        "status",
        "Ask the server about every product a definition file lists; print each one's status.",
        {"DEFINITION"},
        {},
        &RunStatus,
    };
    return command;
}

} // namespace Corvane::Ctl
