/*
 * Keeps the product map: merges local product data into it, fetches the latest releases through
 * ResourcesClient and derives each product's installer, paths and status from the two. The order
 * matters: MergeProductInfos creates the records, the request fills them, and
 * ComputeProductsStatus then initializes or refreshes the installers and notifies listeners.
 * Installers handed to the install thread are shared with it by address, so a refresh leaves them
 * alone until the thread lets go. Download paths come from GetDownloadPath, which yields an empty
 * path when it refuses a name.
 */
#include "Corvane/UpdateManager/UpdateManager.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/CTiming.h"
#include "common/FileStreams.h"
#include "common/Paths.h"
#include "common/Resources.h"
#include "common/SSLContextInitializer.h"
#include "common/StlUtils.h"
#include "platform/TextConversion.h"
#include "updatemanager/src/net/HttpText.h"
#include "updatemanager/src/install/InstallThread.h"
#include "updatemanager/src/manager/ResourcesClient.h"
#include "updatemanager/src/manager/ProductDescription.h"
#include "updatemanager/src/scanner/VersionFinderSet.h"
#include "updatemanager/src/trust/AnswerTrust.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <utility>

namespace fs = boost::filesystem;

namespace Corvane::UpdateManager {

namespace {


// While a download or an install uses the installer's file, its URL and path stay.
bool KeepsInstallerFile(ProductStatus inStatus)
{
    // InstallerAvailable is not listed, so a release that changed during a download takes effect
    // once the file is complete: UpdateDownloadState then sees a differing URL and calls
    // RefreshProduct, and RefreshInstaller may replace URL and path.
    return inStatus == ProductStatus::DownloadInProgress || inStatus == ProductStatus::DownloadPaused
           || inStatus == ProductStatus::DownloadInterrupted || inStatus == ProductStatus::InstallerStart
           || inStatus == ProductStatus::InstallInProgress;
}

bool Exists(const fs::path& inPath)
{
    boost::system::error_code error;
    return fs::exists(inPath, error);
}

// The second line of the component's information file, without carriage returns.
std::string ReadInstalledHash(const fs::path& inInfoFile)
{
    std::ifstream file = OpenInputFile(inInfoFile, std::ios::in);
    std::string line;
    std::getline(file, line);
    // If the file is one line without a line end, the first getline already reaches the end and
    // the second leaves its string untouched. Without the clear, a file holding only abc would
    // give abc as its hash instead of an empty one.
    line.clear();
    std::getline(file, line);
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    return line;
}

// The hash in the kind's information file, in the product's preferences
// folder or else in the shared folder (outFoundInShared then); empty when
// neither holds one or a folder is empty.
std::string InstalledHash(const std::string& inKind, const std::string& inPrefsPath, const fs::path& inSharedFolder,
                          bool& outFoundInShared)
{
    outFoundInShared = false;
    const std::string infoName = inKind + ".info";
    // The kind comes from the server: it may only name a file in the Install folder.
    if (!IsPlainFileName(infoName)) {
        return {};
    }
    const fs::path relative = fs::path("Install") / infoName;
    // The preferences file wins as soon as it exists, even if it holds no hash; the shared folder
    // is then not looked at. For kind fonts the file is Install/fonts.info in either place.
    if (!inPrefsPath.empty() && Exists(fs::path(inPrefsPath) / relative)) {
        return ReadInstalledHash(fs::path(inPrefsPath) / relative);
    }
    outFoundInShared = !inSharedFolder.empty() && Exists(inSharedFolder / relative);
    return outFoundInShared ? ReadInstalledHash(inSharedFolder / relative) : std::string();
}

// The component's file name in its signed manifest; empty without one.
std::string SignedComponentName(const ProductDescription& inProduct, std::size_t inIndex)
{
    // inIndex counts the product's mComponents, so the manifest has to list its components in the
    // same order. An index past its end gives an empty name, and GetDownloadPath then falls back
    // to the URL.
    const auto& manifest = inProduct.mManifest;
    return manifest && inIndex < manifest->components.size() ? manifest->components[inIndex].file.name
                                                             : std::string();
}

} // namespace

// Members are destroyed in reverse order, so the TLS setup outlives the products with their
// installers and downloaders. Keep tls first.
struct UpdateManager::Records {
    Poco::SSLContextInitializer tls;
    ProductMap products;
    AnswerTrust trust;
};

UpdateManager::UpdateManager(const std::string& inDefinitionPath, const std::string& inServerUrl,
                             const HeaderMap& inRequestHeaders)
    : mRecords(std::make_unique<Records>()),
      mServerUrl(inServerUrl),
      mRequestHeaders(inRequestHeaders),
      mProducts(mRecords->products),
      mPlatform(kPlatformWord),
      mTrust(mRecords->trust)
{
    const std::wstring definitionPath = Platform::NarrowToWide(inDefinitionPath);
    if (!definitionPath.empty()) {
        mDefinitionLoaded = mScanner.LoadDefinitionFile(definitionPath);
    }
    CLOG(LogChannels::kUpdateManager, LogLevels::Info, " Initialize UpdateManager");
    std::string downloads;
    if (GetKnownFolderPath(KnownFolder::Downloads, downloads)) {
        mDownloadFolder = fs::path(downloads);
    } else {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Downloads folder not found: nothing will be downloaded");
    }
}

UpdateManager::~UpdateManager()
{
    CLOG(LogChannels::kUpdateManager, LogLevels::Info, " Terminate UpdateManager");
    // Joins the install thread, which may hold installers of our products;
    // the installs that ended meanwhile still record their floors.
    if (InstallThread::Created()) {
        // Stop has to come before the drain, or an install that ends while the thread is stopping
        // would be missed. The popped pointers lead into mProducts, which must still exist here.
        // Unlike ProcessFinishedInstalls, this sends no events and refreshes nothing.
        InstallThread& thread = InstallThread::Instance();
        thread.Stop();
        while (const Installer* installer = thread.PopFinished()) {
            NoteInstalled(*installer);
        }
    }
    InstallThread::Destroy();
}

bool UpdateManager::InstallerRunning()
{
    return InstallThread::HoldsInstaller();
}

void UpdateManager::AddProduct(const LocalProductInfo& inInfo)
{
    ProcessProductInfo({inInfo});
    // The lookup finds the record even when the server did not answer, as MergeProductInfos
    // creates it before the request. The two iterators make a range of just this product.
    const auto product = mProducts.find(ProductKey{inInfo.sku, inInfo.type});
    ComputeProductsStatus(product, std::next(product));
}

// A product with a finder set is scanned again; any other reuses its stored local data. The scan
// result must carry the sku and type of inKey, since the merge files it under those and the record
// is then looked up by inKey. False means that neither the scanner nor the map knows the key.
bool UpdateManager::RefreshProduct(const ProductKey& inKey)
{
    LocalProductInfo info;
    if (mScanner.FinderSets().count(inKey) != 0) {
        info = mScanner.ScanProduct(inKey);
    } else {
        const auto product = mProducts.find(inKey);
        if (product == mProducts.end()) {
            return false;
        }
        info = product->second.mLocalInfo;
    }
    ProcessProductInfo({info});
    const auto product = mProducts.find(inKey);
    ComputeProductsStatus(product, std::next(product));
    return true;
}

// The request runs on the calling thread, and its outcome is dropped: failures only reach the log.
// AddProducts is the variant that returns them.
void UpdateManager::ProcessProductInfo(const std::vector<LocalProductInfo>& inInfos)
{
    const CTiming timing("ProcessProductInfo", "timing", LogLevels::Info, true);
    CLOG(LogChannels::kUpdateManager, LogLevels::Info, " Getting descriptions for all products");
    RequestResources(MergeProductInfos(inInfos));
}

std::vector<std::string> UpdateManager::AddProducts(const std::vector<LocalProductInfo>& inInfos)
{
    CLOG(LogChannels::kUpdateManager, LogLevels::Info, " Getting descriptions for all products");
    std::vector<std::string> errors;
    const ResourcesClient client(mServerUrl, mPlatform, mRequestHeaders, mTrust);
    for (const auto& group : MergeProductInfos(inInfos)) {
        // Asking group by group ties each error text to the skus of its own type. After
        // NoConnection the remaining groups are not asked, but they are already merged, so their
        // status is still computed below.
        const ResourcesOutcome outcome = client.RequestResources({group}, mProducts);
        if (outcome != ResourcesOutcome::Answered) {
            errors.push_back(OutcomeError(outcome, stlutils::join(";", group.second)));
        }
        if (outcome == ResourcesOutcome::NoConnection) {
            break;
        }
    }
    ComputeProductsStatus(mProducts.begin(), mProducts.end());
    return errors;
}

RequestGroups UpdateManager::MergeProductInfos(const std::vector<LocalProductInfo>& inInfos)
{
    RequestGroups groups;
    for (const LocalProductInfo& info : inInfos) {
        // Only the local part of the record is replaced; its installer and server data stay. If
        // two infos share sku and type, the later one wins, and the sku goes into the request
        // twice when both ask for resources.
        mProducts[ProductKey{info.sku, info.type}].mLocalInfo = info;
        if (info.get_resources) {
            groups[info.type].push_back(info.sku);
        }
    }
    return groups;
}

void UpdateManager::RequestResources(const RequestGroups& inGroups)
{
    ResourcesClient(mServerUrl, mPlatform, mRequestHeaders, mTrust).RequestResources(inGroups, mProducts);
}

const ProductRecord& UpdateManager::Product(const ProductKey& inKey) const
{
    return mProducts.at(inKey);
}

std::vector<ProductKey> UpdateManager::ProductKeys() const
{
    std::vector<ProductKey> keys;
    for (const auto& product : mProducts) {
        keys.push_back(product.first);
    }
    return keys;
}

void UpdateManager::SetAnswerTrust(AnswerTrust inTrust)
{
    // Each ResourcesClient is built for one call around a reference to mTrust, so the next request
    // already uses the new rules.
    mTrust = std::move(inTrust);
}

bool UpdateManager::TrustKeys(const std::string& inKeys, std::size_t inThreshold, const std::string& inAffinity)
{
    std::optional<AnswerTrust> trust = ReadAnswerTrust(inKeys, inThreshold, inAffinity);
    if (trust) {
        mTrust = std::move(*trust);
    }
    // Moving out of the contained value leaves the optional engaged, so this still tells whether
    // the keys were read. On failure the former mTrust stays in force.
    return trust.has_value();
}

bool UpdateManager::KeysUsable(const std::string& inKeys, std::size_t inThreshold)
{
    return ReadAnswerTrust(inKeys, inThreshold, {}).has_value();
}

ProductDescription& UpdateManager::GetProduct(const ProductKey& inKey)
{
    const auto product = mProducts.find(inKey);
    if (product == mProducts.end()) {
        throw std::out_of_range("invalid map<K, T> key");
    }
    return product->second;
}

void UpdateManager::ComputeProductsStatus(ProductMap::iterator inBegin, ProductMap::iterator inEnd)
{
    for (auto product = inBegin; product != inEnd; ++product) {
        ProductDescription& description = product->second;
        if (description.mInstaller.mInitialized) {
            RefreshInstaller(description);
        } else {
            InitializeInstaller(product->first, description);
        }
        // A refused answer ends as a failed download would.
        if (!description.mRefusal.empty() && !IsWithInstallThread(description.mInstaller)) {
            description.mInstaller.SetStatus(ProductStatus::DownloadError);
        }
    }
    LogProductsData();
    Notify(ProductListChangedEvent{});
}

fs::path UpdateManager::InstallerDownloadPath(const ProductDescription& inProduct) const
{
    return GetDownloadPath(inProduct.mPermalink, inProduct.mManifest ? inProduct.mManifest->installer.name : "");
}

void UpdateManager::InitializeInstaller(const ProductKey& inKey, ProductDescription& ioProduct)
{
    Installer& installer = ioProduct.mInstaller;
    installer.Init(inKey, ioProduct.mPermalink, ioProduct.mChecksum, InstallerDownloadPath(ioProduct),
                   SelectedUninstaller(ioProduct.mLocalInfo), ioProduct.mLocalInfo.version,
                   ioProduct.mLatestVersion);
    installer.mInstallerSha256 = ioProduct.mSha256;
    installer.mSilent = false;
    ReadComponentsInfo(ioProduct);
    // Sent last, so that a listener finds the checksum and the components already filled in.
    Notify(ProductChangedEvent{inKey});
}

void UpdateManager::RefreshInstaller(ProductDescription& ioProduct)
{
    Installer& installer = ioProduct.mInstaller;
    if (IsWithInstallThread(installer)) {
        return; // the install thread owns it until it hands it back
    }
    ReadComponentsInfo(ioProduct);
    const fs::path installerPath = InstallerDownloadPath(ioProduct);
    // The path is compared too, because a signed installer name can change while the URL stays the
    // same. URL, path and both checksums are then replaced together, so that they keep describing
    // the same release.
    const bool moved = ioProduct.mPermalink != installer.mInstallerUrl || installerPath != installer.mInstallerPath;
    if (moved && !KeepsInstallerFile(installer.Status())) {
        installer.mInstallerUrl = ioProduct.mPermalink;
        installer.mInstallerChecksum = ioProduct.mChecksum;
        installer.mInstallerSha256 = ioProduct.mSha256;
        installer.mInstallerPath = installerPath;
    }
    installer.ComputeStatus(ioProduct.mLocalInfo.version, ioProduct.mLatestVersion);
    const fs::path uninstallerPath = SelectedUninstaller(ioProduct.mLocalInfo);
    if (uninstallerPath != installer.mUninstallerPath) {
        installer.mUninstallerPath = uninstallerPath;
    }
}

void UpdateManager::ReadComponentsInfo(ProductDescription& ioProduct) const
{
    Installer& installer = ioProduct.mInstaller;
    installer.mInstallComponents.clear();
    const std::string& programData = Resources::Instance().GetProgramDataPath();
    // Without the folder its path would be read in the working folder: nothing is read there.
    const fs::path sharedFolder = programData.empty() ? fs::path() : fs::path(programData) / "Corvane" / "Shared";
    for (std::size_t index = 0; index < ioProduct.mComponents.size(); ++index) {
        const ResourceComponent& component = ioProduct.mComponents[index];
        bool foundInShared = false;
        const std::string installedHash =
            InstalledHash(component.kind, ioProduct.mLocalInfo.prefs_path, sharedFolder, foundInShared);
        // The list was cleared above and is rebuilt in the order of mComponents, so a repeated
        // refresh adds no duplicates.
        installer.AddComponent(component.permalink, component.checksum,
                               GetDownloadPath(component.permalink, SignedComponentName(ioProduct, index)),
                               installedHash, component.hash, foundInShared, component.kind, component.name,
                               component.version);
        installer.mInstallComponents.back().sha256 = component.sha256;
    }
}

void UpdateManager::LogProductsData() const
{
    if (!CLog::Instance().IsEnabled(LogChannels::kUpdateManager, LogLevels::Debug)) {
        return;
    }
    CLOG(LogChannels::kUpdateManager, LogLevels::Debug, "  Local computed data:");
    for (const auto& product : mProducts) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Debug, RedactUrlsInText(product.second.DumpText()));
    }
}

fs::path UpdateManager::SelectedUninstaller(const LocalProductInfo& inInfo)
{
    if (inInfo.uninstaller.empty()) {
        return {};
    }
    // An index past the end falls back to the first entry: with two uninstallers, index 2 selects
    // entry 0.
    const std::size_t index = inInfo.uninstallerIndex < inInfo.uninstaller.size() ? inInfo.uninstallerIndex : 0;
    return fs::path(inInfo.uninstaller[index]);
}

bool UpdateManager::IsHandedOver(const Installer& inInstaller) const
{
    // The key is the installer's address, so a product's record must not move or be removed while
    // its installer is handed over.
    return mHandedOver.count(&inInstaller) != 0;
}

// The thread may still be finishing a command whose outcome it has already
// stored in the status: until the busy flag drops, it is still its installer.
bool UpdateManager::IsWithInstallThread(const Installer& inInstaller) const
{
    // Read once, because the install thread may change the status between the comparisons. Once
    // the outcome is stored and mBusy has dropped, the result is false although the mHandedOver
    // entry remains until ProcessFinishedInstalls erases it.
    const ProductStatus status = inInstaller.Status();
    return IsHandedOver(inInstaller)
           && (status == ProductStatus::InstallInProgress || status == ProductStatus::UninstallInProgress
               || inInstaller.mBusy);
}

fs::path UpdateManager::GetDownloadPath(const std::string& inUrl, const std::string& inSignedName) const
{
    // A signed name replaces the one from the URL but goes through the same check: signed name
    // app.exe gives app.exe in mDownloadFolder, whatever the URL ends in.
    const std::string name = inSignedName.empty() ? LastUrlSegment(inUrl) : inSignedName;
    if (!IsPlainFileName(name)) {
        // With an empty URL there is nothing to download, so that refusal is not logged as an
        // error.
        if (!inUrl.empty()) {
            CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Refused download file name '" << RedactUserInfo(name) << "' of "
                                                 << RedactUserInfo(inUrl) << ": it must name a file in "
                                                 << mDownloadFolder.string());
        }
        return {};
    }
    // Without the folder a bare name would land in the working folder: refused as above.
    if (mDownloadFolder.empty()) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Refused download of " << RedactUserInfo(inUrl) << ": no Downloads folder");
        return {};
    }
    return mDownloadFolder / name;
}

} // namespace Corvane::UpdateManager
