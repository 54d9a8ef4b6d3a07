#pragma once

#include "updatemanager/src/download/BackgroundDownloader.h"
#include "updatemanager/src/install/Installer.h"
#include "updatemanager/src/product/LocalProductInfo.h"
#include "updatemanager/src/product/ResourceComponent.h"
#include "updatemanager/src/trust/SignedManifest.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvane::UpdateManager {

// The manager's record of one product: what is known locally, what the
// resources server says about its latest release, its installer with the
// current status, and its downloader (shared with every copy of the record).
class ProductDescription
{
public:
    ProductDescription();
    virtual ~ProductDescription() = default;
    ProductDescription(const ProductDescription&) = default;
    ProductDescription& operator=(const ProductDescription&) = default;

    // Reads one entry of the server's "resources" list; false, with the
    // description unchanged up to the components, when the entry is not this
    // product's or does not parse.
    bool AddResourceServerInfo(const boost::property_tree::ptree& inEntry);

    // The multi-line record dump written at debug level by the manager.
    std::string DumpText() const;

    ProductStatus Status() const { return mInstaller.Status(); }
    ProductKey Key() const { return {mLocalInfo.sku, mLocalInfo.type}; }

    LocalProductInfo mLocalInfo;
    std::string mLatestVersion;
    std::string mPermalink;
    std::string mProductPageUrl;
    std::string mReleaseNotesUrl;
    std::string mReleaseNotesHtml; // the answer's "release_notes_html", empty when none
    std::string mPlatformMinVersion;
    std::string mPlatformMaxVersion;
    std::string mPlatformDisplayVersion;
    bool mIs64Bit = false;
    std::string mProductResourcesUrl;
    std::string mFaqUrl;
    std::uint64_t mSize = 0;
    std::string mChecksum;
    std::string mSha256; // empty when the server gave none
    std::string mBuyUrl;
    PropertyTreeValue mParams;
    std::vector<ResourceComponent> mComponents;
    Installer mInstaller;
    std::shared_ptr<BackgroundDownloader> mDownloader;
    // In a build that trusts keys: why the server's last answer was refused
    // (empty when it was taken), and the signed manifest of the taken one.
    std::string mRefusal;
    // With a refusal: the files of the last accepted answer, removed from
    // the Downloads folder as a failed download's are.
    std::vector<std::string> mUnvouchedFiles;
    std::optional<SignedManifest> mManifest;

private:
    using Tree = boost::property_tree::ptree;

    bool IsEntryOfThisProduct(const Tree& inEntry) const;
    std::string ReadProductPageUrl(const Tree& inEntry, std::string& outFaqUrl, std::string& outBuyUrl,
                                   std::string& outResourcesUrl) const;
    std::string WriteReleaseNotes(const Tree& inEntry) const;
    bool Is64BitOnly(const std::string& inLatestVersion) const;
    void ReadComponents(const Tree& inEntry);
};

} // namespace Corvane::UpdateManager
