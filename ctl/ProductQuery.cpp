#include "ctl/ProductQuery.h"

#include "ctl/CommonOptions.h"

#include <Corvane/UpdateManager/VersionNumber.h>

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

// As AskServer, each reason in outErrors.
ProductRecords AskServerFor(const CommandContext& inContext, UpdateManager::UpdateManager& ioManager,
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

} // namespace

std::optional<ProductRecords> AskServer(const CommandContext& inContext, UpdateManager::UpdateManager& ioManager,
                                        const std::vector<UpdateManager::LocalProductInfo>& inProducts)
{
    std::vector<std::string> errors;
    ProductRecords records = AskServerFor(inContext, ioManager, inProducts, errors);
    for (const std::string& error : errors) {
        inContext.err << error << "\n";
    }
    if (!errors.empty()) {
        return std::nullopt;
    }
    return records;
}

} // namespace Corvane::Ctl
