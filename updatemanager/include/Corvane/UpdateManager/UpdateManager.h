#pragma once

#include "Corvane/UpdateManager/EventSource.h"
#include "Corvane/UpdateManager/DownloadProgressEvent.h"
#include "Corvane/UpdateManager/InstallFinishedEvent.h"
#include "Corvane/UpdateManager/ManagerMaps.h"
#include "Corvane/UpdateManager/ProductChangedEvent.h"
#include "Corvane/UpdateManager/ProductListChangedEvent.h"
#include "Corvane/UpdateManager/LocalProductInfo.h"
#include "Corvane/UpdateManager/ProductKey.h"
#include "Corvane/UpdateManager/ProductRecord.h"
#include "Corvane/UpdateManager/Scanner.h"

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Corvane::UpdateManager {

// The engine's own: declared only, for the manager's private functions.
class AnswerTrust;
class Installer;
struct DownloadRequest;

// The engine: knows products, asks the resources server about them, computes
// their statuses, drives their downloads and hands installs to the install
// thread. It has no thread of its own: one owner thread calls everything,
// including UpdateProductStates and then ProcessFinishedInstalls at a fixed
// rate. Events are sent synchronously on that thread.
class UpdateManager : public EventSource<ProductListChangedEvent>,
                      public EventSource<ProductChangedEvent>,
                      public EventSource<DownloadProgressEvent>,
                      public EventSource<InstallFinishedEvent>
{
public:
    // An empty definition path reads no scanner definition file.
    UpdateManager(const std::string& inDefinitionPath, const std::string& inServerUrl,
                  const HeaderMap& inRequestHeaders);
    // Stops the install thread (waiting for a running installer) before the
    // products go; an install that ended by then still records its version
    // as the product's floor.
    ~UpdateManager() override;

    UpdateManager(const UpdateManager&) = delete;
    UpdateManager& operator=(const UpdateManager&) = delete;

    // Listener registration picks the source by the listener's event type.
    using EventSource<ProductListChangedEvent>::AddListener;
    using EventSource<ProductChangedEvent>::AddListener;
    using EventSource<DownloadProgressEvent>::AddListener;
    using EventSource<InstallFinishedEvent>::AddListener;
    using EventSource<ProductListChangedEvent>::RemoveListener;
    using EventSource<ProductChangedEvent>::RemoveListener;
    using EventSource<DownloadProgressEvent>::RemoveListener;
    using EventSource<InstallFinishedEvent>::RemoveListener;

    // Makes the product known (or replaces its local part), asks the server
    // and computes its status.
    void AddProduct(const LocalProductInfo& inInfo);
    // Rescans, asks the server again and recomputes; false for an unknown key.
    bool RefreshProduct(const ProductKey& inKey);
    // Merges the infos into the product map and asks the server about them.
    void ProcessProductInfo(const std::vector<LocalProductInfo>& inInfos);
    // As ProcessProductInfo (one request per product type, its skus joined),
    // then computes every product's status. Empty when every request was
    // answered; else, one line a failed request, why not (as CheckForUpdate
    // words it). No connection leaves the later types unasked.
    std::vector<std::string> AddProducts(const std::vector<LocalProductInfo>& inInfos);
    // What a host reads of the product. Throws std::out_of_range ("invalid
    // map<K, T> key") for an unknown key.
    const ProductRecord& Product(const ProductKey& inKey) const;
    std::vector<ProductKey> ProductKeys() const;
    // The manager's own record, for the engine and its tests; throws as Product.
    ProductDescription& GetProduct(const ProductKey& inKey);
    const ProductMap& Products() const { return mProducts; }

    // Whether the install thread holds an installer (handed over and not yet
    // finished): the product must not start before it is handed back. Any
    // thread, at any time, also while a manager ends or after.
    static bool InstallerRunning();

    // The periodic pair, in this order.
    void UpdateProductStates();
    void ProcessFinishedInstalls();

    // Product actions: each logs and returns whether it was taken; none sends
    // an event, the next periodic pass announces the new status.
    bool LaunchDownload(const ProductKey& inKey, bool inRestart, const std::string& inComponentKind = {},
                        const std::string& inComponentName = {});
    bool StopDownload(const ProductKey& inKey);
    bool CancelDownload(const ProductKey& inKey);
    bool LaunchInstall(const ProductKey& inKey, bool inSilent, const std::string& inArgument = {},
                       const std::string& inUnpackFolder = {}, const std::string& inComponentKind = {});
    // Runs the product's selected uninstaller through the install thread.
    // Refused, with the reason in outRefusal when given, unless the scan
    // found an uninstaller and no download or install is under way.
    bool LaunchUninstall(const ProductKey& inKey, bool inSilent, std::string* outRefusal = nullptr);

    // Where a download from the URL is stored in the Downloads folder: under
    // inSignedName when a signed manifest names the file, else under the text
    // after the URL's last "/" as written. Empty when that name is not a plain
    // file name or when the Downloads folder was not found.
    boost::filesystem::path GetDownloadPath(const std::string& inUrl, const std::string& inSignedName = {}) const;
    const boost::filesystem::path& DownloadFolder() const { return mDownloadFolder; }
    bool DefinitionLoaded() const { return mDefinitionLoaded; }
    // Which answers are taken; set by the owner before the first product is
    // added. Without it every answer is taken unsigned.
    void SetAnswerTrust(AnswerTrust inTrust);
    // Takes only answers signed by inThreshold of the keys (";"-separated
    // base64 of raw Ed25519 keys, as the build settings give them), with the
    // product's trust state in the user's folder under inAffinity; no key
    // takes every answer. False, with nothing changed, when the keys or the
    // threshold are not usable.
    bool TrustKeys(const std::string& inKeys, std::size_t inThreshold, const std::string& inAffinity);
    // Whether TrustKeys would take these keys and threshold.
    static bool KeysUsable(const std::string& inKeys, std::size_t inThreshold);

private:
    using EventSource<ProductListChangedEvent>::Notify;
    using EventSource<ProductChangedEvent>::Notify;
    using EventSource<DownloadProgressEvent>::Notify;
    using EventSource<InstallFinishedEvent>::Notify;

    // Status computation (UpdateManager.cpp).
    // Puts the infos in the product map; the groups to ask the server for.
    RequestGroups MergeProductInfos(const std::vector<LocalProductInfo>& inInfos);
    void RequestResources(const RequestGroups& inGroups);
    void ComputeProductsStatus(ProductMap::iterator inBegin, ProductMap::iterator inEnd);
    void InitializeInstaller(const ProductKey& inKey, ProductDescription& ioProduct);
    void RefreshInstaller(ProductDescription& ioProduct);
    void ReadComponentsInfo(ProductDescription& ioProduct) const;
    // The installer's download path, named by the signed manifest when there is one.
    boost::filesystem::path InstallerDownloadPath(const ProductDescription& inProduct) const;
    void LogProductsData() const;
    // Handed to the install thread and not yet taken back from its finished queue.
    bool IsHandedOver(const Installer& inInstaller) const;
    bool IsWithInstallThread(const Installer& inInstaller) const;
    // The uninstaller chosen by the scan: the first one when the index is past the end.
    static boost::filesystem::path SelectedUninstaller(const LocalProductInfo& inInfo);

    // Periodic pass (UpdateManagerPass.cpp).
    void UpdateProductState(const ProductKey& inKey, ProductDescription& ioProduct, ProductStatus inOldStatus);
    void UpdateDownloadState(const ProductKey& inKey, ProductDescription& ioProduct);
    void HandOver(ProductDescription& ioProduct, ProductStatus inInProgress);
    // False when a confirm file could not be written.
    bool WriteConfirmFiles(ProductDescription& ioProduct) const;
    bool ProcessFinishedInstall(Installer& ioInstaller, bool inUninstall);
    void NoteInstalled(const Installer& inInstaller) const;

    // Product actions (ProductActions.cpp).
    // The requests of a download; none when it is refused (each refusal is
    // logged; a refused file name also sets "download error").
    std::vector<DownloadRequest> MakeRequests(ProductDescription& ioProduct, bool inPatch,
                                              const std::string& inComponentKind,
                                              const std::string& inComponentName) const;
    std::vector<DownloadRequest> MakeProductRequest(ProductDescription& ioProduct) const;
    std::vector<DownloadRequest> MakeComponentRequest(ProductDescription& ioProduct, const std::string& inText,
                                                      bool inByName) const;
    std::vector<DownloadRequest> MakePatchRequests(ProductDescription& ioProduct) const;
    bool DeleteDownloadedFiles(ProductDescription& ioProduct);

    // The TLS set-up, the products and the trust, first so that TLS is set up
    // before every other member and ended after (UpdateManager.cpp).
    struct Records;
    std::unique_ptr<Records> mRecords;
    Scanner mScanner;
    bool mDefinitionLoaded = false;
    std::string mServerUrl;

public:
    // Header fields sent with every resources request; the owner may replace them.
    HeaderMap mRequestHeaders;

private:
    ProductMap& mProducts; // mRecords'

    std::string mPlatform;
    boost::filesystem::path mDownloadFolder;
    // Installers handed to the install thread and not yet handed back, each
    // with its command ("install in progress" or "uninstall in progress").
    std::map<const Installer*, ProductStatus> mHandedOver;
    AnswerTrust& mTrust; // mRecords'

};

} // namespace Corvane::UpdateManager
