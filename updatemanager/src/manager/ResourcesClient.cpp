/*
 * Asks a server for release data, one GET per product type, and files each JSON entry into the
 * matching record of a product map. GetJson works in fixed steps, sending, reading a bounded body,
 * judging mResult and only then parsing, and a failure in one step ends it with false.
 * RequestResources sums those failures up in one outcome, while ReadEntry puts each matched entry
 * before the AnswerTrust check before its release data reaches the product.
 */
#include "updatemanager/src/manager/ResourcesClient.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/ExceptionText.h"
#include "common/ReadJson.h"
#include "common/StlUtils.h"
#include "updatemanager/src/net/HttpText.h"

#include <boost/property_tree/json_parser.hpp>

#include <sstream>
#include <utility>

namespace Corvane::UpdateManager {

namespace {

using Tree = boost::property_tree::ptree;


// Folds both kinds of failure into false: an exception from Get is logged here, while a request
// that ends without one is judged by mResponseOk alone.
bool SendRequest(HttpClient& ioClient, const std::string& inUrl, const HeaderMap& inHeaders)
{
    try {
        ioClient.Get(inUrl, inHeaders);
    } catch (const std::exception& inError) {
        CLOG(LogChannels::kWeb, LogLevels::Error,
             "Failed to get resources, invalid URL " << RedactUserInfo(inUrl) << ": " << DescribeException(inError));
        return false;
    }
    return ioClient.mResponseOk;
}

// False when the answer outgrows the bound; the connection is then dropped.
bool ReadBody(HttpClient& ioClient, std::ostringstream& ioBody)
{
    while (ioClient.HasBytesToRead()) {
        ioClient.Read(ioBody);
        // The total is checked after each Read, so the stream can pass the bound by one piece
        // before the transfer stops. Exactly 16777216 bytes still pass; a failed stream reports
        // -1, which the cast turns into a huge value and so refuses too.
        if (static_cast<std::size_t>(ioBody.tellp()) > kMaxJsonAnswerBytes) {
            ioClient.DropBody();
            CLOG(LogChannels::kWeb, LogLevels::Error,
                 "Failed to get resources, response larger than " << kMaxJsonAnswerBytes << " bytes.");
            return false;
        }
    }
    return true;
}

bool ParseJson(const std::string& inBody, Tree& outTree)
{
    try {
        std::istringstream stream(inBody);
        ReadJson(stream, outTree);
        return true;
    } catch (const boost::property_tree::json_parser_error& inError) {
        // json_parser_error derives from std::exception, so its handler has to stand first to get
        // the parser's message into the log.
        CLOG(LogChannels::kWeb, LogLevels::Error, "Invalid json format Response: " << inError.what());
    } catch (const std::exception&) {
        CLOG(LogChannels::kWeb, LogLevels::Error, "Fatal error reading json response.");
    }
    CLOG(LogChannels::kWeb, LogLevels::Debug, "Received:\n" << RedactUrlsInText(inBody));
    return false;
}

} // namespace

bool GetJson(HttpClient& ioClient, const std::string& inUrl, Tree& outTree, const HeaderMap& inHeaders)
{
    if (!SendRequest(ioClient, inUrl, inHeaders)) {
        return false;
    }
    std::ostringstream body;
    if (!ReadBody(ioClient, body)) {
        return false;
    }
    // Judged only after the reading loop has ended, because a transfer can break off midway; the
    // body is parsed for kResultComplete alone.
    switch (ioClient.mResult) {
    case HttpClient::kResultComplete:
        return ParseJson(body.str(), outTree);
    case HttpClient::kResultInterrupted:
        CLOG(LogChannels::kWeb, LogLevels::Error, "Failed to get resources, connection interrupted.");
        return false;
    case HttpClient::kResultNoResponse:
        CLOG(LogChannels::kWeb, LogLevels::Error, "Failed to get resources, connection failed.");
        return false;
    default:
        CLOG(LogChannels::kWeb, LogLevels::Error, "Failed to get resources. Unknown error.");
        return false;
    }
}

ResourcesClient::ResourcesClient(const std::string& inServerUrl, const std::string& inPlatform,
                                 const HeaderMap& inHeaders, const AnswerTrust& inTrust)
    : mServerUrl(inServerUrl), mPlatform(inPlatform), mHeaders(inHeaders), mTrust(inTrust)
{
}

std::string ResourcesClient::RequestUrl(const std::string& inType, const std::vector<std::string>& inSkus) const
{
    // Type app with skus a and b on platform win gives /api/resources/app/a;b/win/latest after the
    // server URL; an empty platform gives /api/resources/app/a;b/latest.
    std::string url = mServerUrl + "/api/resources/" + inType + "/" + stlutils::join(";", inSkus);
    if (!mPlatform.empty()) {
        url += "/" + mPlatform;
    }
    return url + "/latest";
}

std::string OutcomeError(ResourcesOutcome inOutcome, const std::string& inSkus)
{
    switch (inOutcome) {
    case ResourcesOutcome::NoConnection:
        return "Could not connect to resources server.";
    case ResourcesOutcome::InvalidResponse:
        return "Could not get product information for " + inSkus + ": invalid response.";
    case ResourcesOutcome::Answered:
        break;
    }
    return {};
}

// An invalid group does not stop the loop, and its outcome sticks: if the second of three groups
// is bad JSON, the third is still read and the call returns InvalidResponse. NoConnection returns
// at once and outranks an earlier InvalidResponse.
ResourcesOutcome ResourcesClient::RequestResources(const RequestGroups& inGroups, ProductMap& ioProducts) const
{
    ResourcesOutcome outcome = ResourcesOutcome::Answered;
    HttpClient client;
    for (const auto& [type, skus] : inGroups) {
        Tree answer;
        if (GetJson(client, RequestUrl(type, skus), answer, mHeaders)) {
            ReadEntries(answer, type, ioProducts);
        } else if (client.mResult == HttpClient::kResultNoResponse) {
            CLOG(LogChannels::kUpdateManager, LogLevels::Error, " Could not connect to resources server.");
            return ResourcesOutcome::NoConnection;
        } else {
            outcome = ResourcesOutcome::InvalidResponse;
            CLOG(LogChannels::kUpdateManager, LogLevels::Error, " Could not get product information for "
                                                 << stlutils::join(";", skus)
                                                 << ": invalid response (no response or invalid json format");
        }
    }
    return outcome;
}

void ResourcesClient::ReadEntries(const Tree& inAnswer, const std::string& inType, ProductMap& ioProducts) const
{
    const auto entries = inAnswer.get_child_optional("resources");
    // JSON without a resources member leaves the products as they were, and RequestResources still
    // counts the group as Answered.
    if (!entries) {
        return;
    }
    for (const auto& entry : *entries) {
        ReadEntry(entry.second, inType, ioProducts);
    }
}

void ResourcesClient::ReadEntry(const Tree& inEntry, const std::string& inType, ProductMap& ioProducts) const
{
    const std::string sku = inEntry.get<std::string>("product_sku", "");
    const std::string product_id = inEntry.get<std::string>("product_id", "");
    if (sku.empty() && product_id.empty()) {
        return;
    }
    // A product may be filed with its product_id in the key's sku place, so that is tried first.
    // An entry with product_id 77 and sku abc matches key 77 if present, otherwise key abc of the
    // same type.
    auto found = product_id.empty() ? ioProducts.end() : ioProducts.find(ProductKey{product_id, inType});
    if (found == ioProducts.end()) {
        found = ioProducts.find(ProductKey{sku, inType});
    }
    if (found == ioProducts.end()) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Server gave an unknown sku/product_id: " << CLOG_VAR(sku)
                                                                                  << CLOG_VAR(product_id));
        return;
    }
    ProductDescription& description = found->second;
    // A refused entry is not read: the product keeps what it knew and cannot be downloaded.
    AnswerVerdict verdict = mTrust.Check(inType, description.mLocalInfo.sku, inEntry);
    // The check was given the sku of the local record, not the one the entry claims. The text kept
    // in mRefusal later makes ComputeProductsStatus set DownloadError, and the manifest is dropped
    // so that no names from an earlier answer stay in use.
    if (!verdict.accepted) {
        description.mRefusal = verdict.refusal;
        description.mUnvouchedFiles = std::move(verdict.unvouchedFiles);
        description.mManifest.reset();
        return;
    }
    description.mRefusal.clear();
    description.mUnvouchedFiles.clear();
    description.mManifest.reset();
    // When the check is not enabled mManifest stays empty, so file names come from the URLs and no
    // install moves the floor.
    if (mTrust.Enabled()) {
        description.mManifest = std::move(verdict.manifest);
    }
    if (!description.AddResourceServerInfo(inEntry)) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Warning, " Could not get product information for "
                                               << description.mLocalInfo.sku << ": invalid description data");
    }
}

} // namespace Corvane::UpdateManager
