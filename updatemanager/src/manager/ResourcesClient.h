#pragma once

#include "updatemanager/src/net/HttpClient.h"
#include "Corvane/UpdateManager/ManagerMaps.h"
#include "updatemanager/src/manager/ProductDescription.h"
#include "Corvane/UpdateManager/ProductKey.h"
#include "updatemanager/src/trust/AnswerTrust.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace Corvane::UpdateManager {

// How a resources request ended: every group answered in JSON, some group
// not (the others were read), or no connection (later groups not asked).
enum class ResourcesOutcome { Answered, InvalidResponse, NoConnection };

// The outcome as one line for a host ("Could not connect to resources
// server.", "Could not get product information for SKUS: invalid
// response."); empty when answered. inSkus as the request names them.
std::string OutcomeError(ResourcesOutcome inOutcome, const std::string& inSkus);

// Asks the resources server for the latest releases, one request per product
// type, and reads each answer entry into the description of its product.
class ResourcesClient
{
public:
    // inTrust decides which answer entries are taken; it must outlive the client.
    ResourcesClient(const std::string& inServerUrl, const std::string& inPlatform, const HeaderMap& inHeaders,
                    const AnswerTrust& inTrust);

    // Results go into the products' descriptions; failures are logged.
    ResourcesOutcome RequestResources(const RequestGroups& inGroups, ProductMap& ioProducts) const;

    std::string RequestUrl(const std::string& inType, const std::vector<std::string>& inSkus) const;

private:
    void ReadEntries(const boost::property_tree::ptree& inAnswer, const std::string& inType,
                     ProductMap& ioProducts) const;
    void ReadEntry(const boost::property_tree::ptree& inEntry, const std::string& inType,
                   ProductMap& ioProducts) const;

    std::string mServerUrl;
    std::string mPlatform;
    HeaderMap mHeaders;
    const AnswerTrust& mTrust;
};

// A server answer larger than this is refused rather than held in memory.
inline constexpr std::size_t kMaxJsonAnswerBytes = 16 * 1024 * 1024;

// GETs the URL with the headers and reads the JSON answer into outTree; false
// (logged, with ioClient.mResult telling how the transfer ended) otherwise.
bool GetJson(HttpClient& ioClient, const std::string& inUrl, boost::property_tree::ptree& outTree,
             const HeaderMap& inHeaders);

} // namespace Corvane::UpdateManager
