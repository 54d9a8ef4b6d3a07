/*
 * Asks the resource server once about a single product and turns the answer into a CheckResult,
 * without a running manager. The request's keys become the answer trust first, so unusable keys
 * end the check before anything is sent. A one-entry product map is then passed to the client,
 * which fills that entry, and the entry is judged and copied into the result. A failure comes back
 * as text in the result's error field.
 */
#include "Corvane/UpdateManager/CheckForUpdate.h"

#include "common/SSLContextInitializer.h"
#include "updatemanager/src/manager/ResourcesClient.h"
#include "Corvane/UpdateManager/VersionNumber.h"

#include <optional>

namespace Corvane::UpdateManager {

namespace {

// The request's trust, or none (with outError set) when its keys are unusable.
std::optional<AnswerTrust> MakeTrust(const CheckRequest& inRequest, std::string& outError)
{
    std::optional<AnswerTrust> trust =
        ReadAnswerTrust(inRequest.trustedKeys, inRequest.signatureThreshold, inRequest.affinity);
    if (!trust) {
        outError = "The trusted keys or their threshold are not usable.";
    }
    return trust;
}

std::string RequestError(ResourcesOutcome inOutcome, const ProductDescription& inProduct)
{
    const std::string& sku = inProduct.mLocalInfo.sku;
    // The outcome is tested first because without an answer the product's fields say nothing. The
    // refusal comes before the version, or a refused product without a version would be reported
    // as a missing entry.
    if (inOutcome != ResourcesOutcome::Answered) {
        return OutcomeError(inOutcome, sku);
    }
    if (!inProduct.mRefusal.empty()) {
        return "Refused the answer for " + sku + ": " + inProduct.mRefusal;
    }
    if (VersionNumber(inProduct.mLatestVersion) == 0) {
        return "No usable entry for " + sku + " in the answer.";
    }
    return {};
}

CheckResult ResultOf(const ProductDescription& inProduct, const CheckRequest& inRequest, const AnswerTrust& inTrust)
{
    CheckResult result;
    result.latestVersion = inProduct.mLatestVersion;
    // Strictly newer only: an installed version equal to the latest one gives false.
    result.updateAvailable = VersionNumber(inProduct.mLatestVersion) > VersionNumber(inRequest.installedVersion);
    result.size = inProduct.mSize;
    result.permalink = inProduct.mPermalink;
    if (!inProduct.mReleaseNotesHtml.empty()) {
        result.releaseNotes = inProduct.mReleaseNotesHtml;
    }
    result.isSigned = inTrust.Enabled();
    return result;
}

} // namespace

CheckResult CheckForUpdate(const CheckRequest& inRequest)
{
    CheckResult result;
    const std::optional<AnswerTrust> trust = MakeTrust(inRequest, result.error);
    if (!trust) {
        return result;
    }
    const Poco::SSLContextInitializer tls; // the process's TLS context, as the manager prepares it
    ProductMap products;
    // This reference points into the map handed to RequestResources, so what the client stores
    // there is read back through it below.
    ProductDescription& product = products[ProductKey{inRequest.sku, inRequest.type}];
    product.mLocalInfo.sku = inRequest.sku;
    product.mLocalInfo.type = inRequest.type;
    product.mLocalInfo.version = inRequest.installedVersion;
    const ResourcesClient client(inRequest.serverUrl, kPlatformWord, inRequest.headers, *trust);
    const ResourcesOutcome outcome = client.RequestResources({{inRequest.type, {inRequest.sku}}}, products);
    result.error = RequestError(outcome, product);
    if (!result.error.empty()) {
        return result;
    }
    return ResultOf(product, inRequest, *trust);
}

} // namespace Corvane::UpdateManager
