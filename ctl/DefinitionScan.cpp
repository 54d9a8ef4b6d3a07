#include "ctl/DefinitionScan.h"

#include "common/CException.h"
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

} // namespace

std::optional<ScannedDefinition> ScanDefinition(const CommandContext& inContext)
{
    UpdateManager::Scanner scanner;
    if (!LoadDefinition(inContext, scanner)) {
        return std::nullopt;
    }
    ScannedDefinition scanned;
    scanned.version = scanner.DefinitionVersion();
    const std::vector<UpdateManager::LocalProductInfo> listed = scanner.Products();
    for (const UpdateManager::LocalProductInfo& product : listed) {
        scanned.products.push_back(scanner.ScanProduct({product.sku, product.type}));
    }
    return scanned;
}

} // namespace Corvane::Ctl
