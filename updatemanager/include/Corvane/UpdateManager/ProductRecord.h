#pragma once

#include "Corvane/UpdateManager/LocalProductInfo.h"
#include "Corvane/UpdateManager/ProductKey.h"
#include "Corvane/UpdateManager/ProductStatus.h"
#include "Corvane/UpdateManager/ResourceComponent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Corvane::UpdateManager {

// What a host reads of one product: what is known locally, what the resources
// server says about its latest release, and the live status and progress,
// which the manager's own record answers. Read on the manager's owner thread.
class ProductRecord
{
public:
    // The component being fetched (-1 for a single file), then the bytes reached in its file.
    using DownloadMark = std::pair<int, std::int64_t>;

    virtual ~ProductRecord() = default;

    ProductKey Key() const { return {mLocalInfo.sku, mLocalInfo.type}; }

    virtual ProductStatus Status() const = 0;
    // The whole download's share done, 0 to 1.
    virtual double DownloadProgress() const = 0;
    virtual DownloadMark DownloadReached() const = 0;
    // The running installer's share done, 0 to 1; negative while it cannot tell.
    virtual double InstallProgress() const = 0;
    // The status of the component at inIndex of mComponents, from its info
    // file and what lies on disk; unknown past the end.
    virtual ProductStatus ComponentStatus(std::size_t inIndex) const = 0;
    // Why the last install or uninstall failed, as the installer tells it
    // (it may span lines); empty when it did not fail.
    virtual std::string InstallError() const = 0;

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
    // In a build that trusts keys: why the server's last answer was refused
    // (empty when it was taken).
    std::string mRefusal;
    // With a refusal: the files of the last accepted answer, removed from
    // the Downloads folder as a failed download's are.
    std::vector<std::string> mUnvouchedFiles;

protected:
    ProductRecord() = default;
    ProductRecord(const ProductRecord&) = default;
    ProductRecord& operator=(const ProductRecord&) = default;
};

} // namespace Corvane::UpdateManager
