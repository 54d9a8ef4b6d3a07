#pragma once

#include "updatemanager/src/download/BackgroundDownloader.h"
#include "updatemanager/src/install/Installer.h"
#include "Corvane/UpdateManager/ProductRecord.h"
#include "Corvane/UpdateManager/SignedManifest.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvane::UpdateManager {

// The manager's record of one product: the host's view, with the product's
// installer holding the current status and its downloader (shared with every
// copy of the record).
class ProductDescription : public ProductRecord
{
public:
    ProductDescription();
    ~ProductDescription() override = default;
    ProductDescription(const ProductDescription&) = default;
    ProductDescription& operator=(const ProductDescription&) = default;

    // Reads one entry of the server's "resources" list; false, with the
    // description unchanged up to the components, when the entry is not this
    // product's or does not parse.
    bool AddResourceServerInfo(const boost::property_tree::ptree& inEntry);

    // The multi-line record dump written at debug level by the manager.
    std::string DumpText() const;

    ProductStatus Status() const override { return mInstaller.Status(); }
    double DownloadProgress() const override { return mDownloader->GetOverallProgress(); }
    DownloadMark DownloadReached() const override { return {mDownloader->mCurrentIndex, mDownloader->mSize}; }
    double InstallProgress() const override { return mInstaller.mInstallProgress; }
    ProductStatus ComponentStatus(std::size_t inIndex) const override
    {
        const std::vector<InstallerComponent>& components = mInstaller.mInstallComponents;
        return inIndex < components.size() ? components[inIndex].status : ProductStatus::Unknown;
    }

    std::string InstallError() const override { return mInstaller.mErrorText; }

    Installer mInstaller;
    std::shared_ptr<BackgroundDownloader> mDownloader;
    // In a build that trusts keys: the signed manifest of the taken answer.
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
