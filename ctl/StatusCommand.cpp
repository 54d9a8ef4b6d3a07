#include "ctl/StatusCommand.h"

#include "ctl/CommonOptions.h"
#include "ctl/DefinitionScan.h"
#include "ctl/ExitCode.h"
#include "ctl/StatusOutput.h"

#include <Corvane/UpdateManager/UpdateManager.h>
#include <Corvane/UpdateManager/VersionNumber.h>

#include <algorithm>

namespace Corvane::Ctl {

namespace {

using UpdateManager::ProductRecord;

// Why a product listed for the server has no usable answer; empty when it has one.
std::string AnswerError(const ProductRecord& inProduct)
{
    const UpdateManager::LocalProductInfo& local = inProduct.mLocalInfo;
    if (!local.get_resources) {
        return {};
    }
    if (!inProduct.mRefusal.empty()) {
        return "Refused the answer for " + local.sku + ": " + inProduct.mRefusal;
    }
    if (UpdateManager::VersionNumber(inProduct.mLatestVersion) == 0) {
        return "No usable entry for " + local.sku + " in the answer.";
    }
    return {};
}

// Asks the server about the products; their records, in order. Each
// request that failed, or product without a usable answer, adds its reason
// to outErrors.
ProductRecords AskServer(const CommandContext& inContext, UpdateManager::UpdateManager& ioManager,
                         const std::vector<UpdateManager::LocalProductInfo>& inProducts,
                         std::vector<std::string>& outErrors)
{
    if (!ioManager.TrustKeys(inContext.settings.trustedKeys, inContext.settings.signatureThreshold,
                             inContext.options.Value(kAffinityOption))) {
        outErrors.push_back("The trusted keys or their threshold are not usable.");
        return {};
    }
    outErrors = ioManager.AddProducts(inProducts);
    if (!outErrors.empty()) {
        return {};
    }
    ProductRecords records;
    for (const UpdateManager::LocalProductInfo& product : inProducts) {
        const ProductRecord& record = ioManager.Product({product.sku, product.type});
        if (const std::string error = AnswerError(record); !error.empty()) {
            outErrors.push_back(error);
        }
        records.push_back(&record);
    }
    return records;
}

int RunStatus(const CommandContext& inContext)
{
    const std::optional<ScannedDefinition> scanned = ScanDefinition(inContext);
    if (!scanned) {
        return kCannotTell;
    }
    UpdateManager::UpdateManager manager("", ServerUrl(inContext), RequestHeaders(inContext));
    std::vector<std::string> errors;
    const ProductRecords products = AskServer(inContext, manager, scanned->products, errors);
    for (const std::string& error : errors) {
        inContext.err << error << "\n";
    }
    if (!errors.empty()) {
        return kCannotTell;
    }
    if (inContext.options.Flag(kJsonOption)) {
        PrintStatusJson(inContext.out, products);
    } else {
        PrintStatusText(inContext.out, products);
    }
    const bool pending = std::any_of(products.begin(), products.end(), [](const ProductRecord* inProduct) {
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
