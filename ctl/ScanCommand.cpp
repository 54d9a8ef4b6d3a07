#include "ctl/ScanCommand.h"

#include "common/CException.h"
#include "ctl/CommonOptions.h"
#include "ctl/ExitCode.h"
#include "ctl/ScanOutput.h"
#include "platform/TextConversion.h"

#include <Corvane/UpdateManager/Scanner.h>

namespace Corvane::Ctl {

namespace {

// Loads the definition; false with its reason on stderr when it cannot be read.
bool LoadDefinition(const CommandContext& inContext, UpdateManager::Scanner& ioScanner)
{
    const std::string& path = inContext.options.operands.front();
    std::string reason;
    try {
        if (ioScanner.LoadDefinitionFile(Platform::NarrowToWide(path))) {
            return true;
        }
    } catch (const CException& inError) {
        const std::string what = inError.what();
        reason = ": " + what.substr(0, what.find('\n'));
    }
    inContext.err << "Could not read the definition file " << path << reason << "\n";
    return false;
}

// Every listed product scanned afresh, in key order.
std::vector<UpdateManager::LocalProductInfo> ScanAll(UpdateManager::Scanner& ioScanner)
{
    const std::vector<UpdateManager::LocalProductInfo> listed = ioScanner.Products();
    std::vector<UpdateManager::LocalProductInfo> scanned;
    for (const UpdateManager::LocalProductInfo& product : listed) {
        scanned.push_back(ioScanner.ScanProduct({product.sku, product.type}));
    }
    return scanned;
}

int RunScan(const CommandContext& inContext)
{
    UpdateManager::Scanner scanner;
    if (!LoadDefinition(inContext, scanner)) {
        return kCannotTell;
    }
    const std::vector<UpdateManager::LocalProductInfo> products = ScanAll(scanner);
    if (inContext.options.Flag(kJsonOption)) {
        PrintScanJson(inContext.out, scanner.DefinitionVersion(), products);
    } else {
        PrintScanText(inContext.out, products);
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
