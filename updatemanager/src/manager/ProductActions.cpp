// The owner's actions on one product: download, stop, cancel, install, uninstall.
#include "Corvane/UpdateManager/UpdateManager.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/RetriedFileCalls.h"
#include "updatemanager/src/net/HttpText.h"
#include "updatemanager/src/install/ConfirmFile.h"
#include "updatemanager/src/manager/ProductDescription.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>

namespace fs = boost::filesystem;

namespace Corvane::UpdateManager {

namespace {


// The SHA-256 the server gave for the file at the URL; empty when none.
std::string ExpectedSha256(const ProductDescription& inProduct, const std::string& inUrl)
{
    // The product's own installer is tried before the components, so a component with the same URL
    // would get the product's hash.
    if (inUrl == inProduct.mInstaller.mInstallerUrl) {
        return inProduct.mSha256;
    }
    for (const ResourceComponent& component : inProduct.mComponents) {
        if (component.permalink == inUrl) {
            return component.sha256;
        }
    }
    return {};
}

// Statuses from which a download may start (a failed one only after its cancel).
bool AcceptsDownload(ProductStatus inStatus)
{
    return inStatus == ProductStatus::UpdateNeeded || inStatus == ProductStatus::WaitingForOtherDownloads
           || inStatus == ProductStatus::DownloadPaused || inStatus == ProductStatus::DownloadInterrupted
           || inStatus == ProductStatus::DownloadError;
}

void LogRefusedDownload(const LocalProductInfo& inInfo, ProductStatus inStatus)
{
    CLOG(LogChannels::kUpdateManager, LogLevels::Warning, " Attempt to launch download for " << inInfo.name << " (" << inInfo.type << "/"
                                           << inInfo.sku << ") but status is " << ProductStatusName(inStatus));
}

// The download folder is made one level deep, below a folder that exists.
bool PrepareDownloadFolder(const fs::path& inInstallerPath)
{
    const fs::path folder = inInstallerPath.parent_path();
    boost::system::error_code error;
    // These cases create nothing: a path without a folder, a folder already there, and a parent
    // that is not a directory. With /data present, /data/dl/setup.exe leads to the creation of
    // /data/dl; with /data missing the answer is still true, and only the writing of the file will
    // show the problem.
    if (folder.empty() || fs::exists(folder, error) || !fs::is_directory(folder.parent_path(), error)) {
        return true;
    }
    fs::create_directory(folder, error);
    if (error) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Can't create download dir '" << folder.string() << "'.");
        return false;
    }
    return true;
}

// An empty destination means the server's file name was refused; the
// download then fails, as one whose file cannot be written.
bool AcceptsDestination(Installer& ioInstaller, const fs::path& inPath, const std::string& inUrl,
                        const std::string& inName)
{
    if (!inPath.empty()) {
        return true;
    }
    if (inUrl.empty()) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Refused to download for " << inName << ": the server gave no download URL");
    } else {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Refused to download " << RedactUserInfo(inUrl) << " for " << inName
                                             << ": its file name does not name a file in the download folder");
    }
    // The status is set here, so the request makers only have to return an empty list.
    // LaunchDownload then gives false, and its next call sees the error and cancels before it
    // starts again.
    ioInstaller.SetStatus(ProductStatus::DownloadError);
    return false;
}

// The start is the count of bytes already on disk, from which the download resumes; 0 fetches the
// whole file. Patch requests pass the component's hash, while requests for a single file pass an
// empty one.
DownloadRequest MakeRequest(const std::string& inUrl, const fs::path& inDestination, const std::string& inChecksum,
                            std::uint64_t inSize, std::uint64_t inStart, const std::string& inHash)
{
    DownloadRequest request;
    request.mUrl = inUrl;
    request.mDestination = inDestination.string();
    request.mExpectedChecksum = inChecksum;
    request.mExpectedSize = static_cast<std::int64_t>(inSize);
    request.mStartingPosition = static_cast<std::int64_t>(inStart);
    request.mHash = inHash;
    return request;
}

// The first match in the server's order wins, and null means none. The pointer refers into
// mComponents, so it holds only until that list is changed, as by reading a new server entry.
const ResourceComponent* FindResource(const ProductDescription& inProduct,
                                      bool (*inMatches)(const ResourceComponent&, const std::string&),
                                      const std::string& inText)
{
    const auto found = std::find_if(inProduct.mComponents.begin(), inProduct.mComponents.end(),
                                    [&](const ResourceComponent& inComponent) { return inMatches(inComponent, inText); });
    return found == inProduct.mComponents.end() ? nullptr : &*found;
}

// A download that runs, or an install or uninstall on its way or running.
bool IsBusy(ProductStatus inStatus)
{
    return inStatus == ProductStatus::DownloadInProgress || inStatus == ProductStatus::InstallerStart
           || inStatus == ProductStatus::InstallInProgress || inStatus == ProductStatus::UninstallerStart
           || inStatus == ProductStatus::UninstallInProgress;
}

// Why the product's uninstaller cannot be run now; empty when it can. An
// installer handed over waits until the install thread hands it back.
std::string UninstallRefusal(const LocalProductInfo& inInfo, ProductStatus inStatus, bool inHandedOver)
{
    // A missing uninstaller is reported before a busy status, since waiting would not help there.
    // A paused or failed download does not count as busy and does not block an uninstall.
    if (!inInfo.uninstallerFound) {
        return "No uninstaller found for " + inInfo.sku;
    }
    if (IsBusy(inStatus) || inHandedOver) {
        return "Cannot uninstall " + inInfo.sku + " while its status is " + ProductStatusName(inStatus);
    }
    return {};
}

bool NameIs(const ResourceComponent& inComponent, const std::string& inText) { return inComponent.name == inText; }
bool KindIs(const ResourceComponent& inComponent, const std::string& inText) { return inComponent.kind == inText; }
bool PermalinkIs(const ResourceComponent& inComponent, const std::string& inText)
{
    return inComponent.permalink == inText;
}

// Deletes a file together with its confirm file. The outcome of the removals is not passed on, so
// a caller that must know whether a file is gone uses RemoveFileOrThrow, as DeleteDownloadedFiles
// does for the installer. An empty path, left by a refused file name, is skipped.
void RemoveQuietly(const fs::path& inPath)
{
    if (!inPath.empty()) {
        RemoveFile(LogChannels::kUpdateManager, inPath);
        RemoveFile(LogChannels::kUpdateManager, ConfirmPath(inPath));
    }
}

} // namespace

// Returns true only when the downloader was started. The order is fixed: refusals first, then a
// fresh status, then the cancel that clears a failed or restarted download, and only then the
// requests, because the cancel changes the status and the files they are built from. The component
// kind and name matter only when the product is not installed by components.
bool UpdateManager::LaunchDownload(const ProductKey& inKey, bool inRestart, const std::string& inComponentKind,
                                   const std::string& inComponentName)
{
    const auto found = mProducts.find(inKey);
    if (found == mProducts.end()) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Could not find product info for " << inKey.sku << " while launching download");
        return false;
    }
    ProductDescription& product = found->second;
    Installer& installer = product.mInstaller;
    const LocalProductInfo& info = product.mLocalInfo;
    // A running installer's status and file are not ours to change.
    if (IsWithInstallThread(installer)) {
        LogRefusedDownload(info, installer.Status());
        return false;
    }
    // Nothing of a refused answer is downloaded, and nothing unverified is
    // left: the files known so far go as a failed download's do.
    if (!product.mRefusal.empty()) {
        // The downloader is paused before the files are deleted, so that it does not go on writing
        // to them.
        StopDownload(inKey);
        DeleteDownloadedFiles(product);
        for (const std::string& name : product.mUnvouchedFiles) {
            RemoveQuietly(GetDownloadPath(name));
        }
        // Set after StopDownload, which may itself have changed an interrupted download to paused.
        installer.SetStatus(ProductStatus::DownloadError);
        return false;
    }
    // The computation never keeps "download error", so the failure is noted
    // before it: a failed download's files are deleted, not resumed.
    const bool failed = installer.Status() == ProductStatus::DownloadError;
    installer.ComputeStatus(info.version, product.mLatestVersion);
    // For a failed download, the cancel deletes the files and computes the status anew, for
    // instance to UpdateNeeded, which the test below then accepts. Without a failure or a restart
    // the files stay and the download resumes.
    if (failed || installer.Status() == ProductStatus::DownloadError || inRestart) {
        CancelDownload(inKey);
    }
    // A restart skips this test, so a product whose status would not call for a download, such as
    // an up-to-date one, can still be fetched again.
    if (!inRestart && !AcceptsDownload(installer.Status())) {
        LogRefusedDownload(info, installer.Status());
        return false;
    }
    if (!PrepareDownloadFolder(installer.mInstallerPath)) {
        return false;
    }
    // Asked only after the possible cancel above, which clears mPatchChosen and computes the
    // status again.
    const bool patch = installer.InstallsComponents();
    const std::vector<DownloadRequest> requests = MakeRequests(product, patch, inComponentKind, inComponentName);
    // The request makers have already logged the reason. The status is left as computed, except
    // that a refused destination has set it to DownloadError.
    if (requests.empty()) {
        return false;
    }
    CLOG(LogChannels::kUpdateManager, LogLevels::Info, " Launch download for " << info.name << " (" << info.type << "/" << info.sku << ")");
    if (patch) {
        product.mDownloader->StartComponentDownloads(requests);
    } else {
        // Outside a patch the list holds exactly one request here, as the product and component
        // makers return one or none.
        product.mDownloader->StartDownload(requests.front(), true);
    }
    // A resumed download keeps this choice; only a cancel forgets it.
    installer.KeepInstallKind();
    installer.SetStatus(ProductStatus::DownloadInProgress);
    return true;
}

// Chooses one kind of request: a patch outranks a component name, and a name outranks a kind. With
// both a name and a kind given, the kind is ignored; with neither, the whole installer is
// requested.
std::vector<DownloadRequest> UpdateManager::MakeRequests(ProductDescription& ioProduct, bool inPatch,
                                                         const std::string& inComponentKind,
                                                         const std::string& inComponentName) const
{
    std::vector<DownloadRequest> requests;
    if (inPatch) {
        requests = MakePatchRequests(ioProduct);
    } else if (!inComponentName.empty()) {
        requests = MakeComponentRequest(ioProduct, inComponentName, true);
    } else if (!inComponentKind.empty()) {
        requests = MakeComponentRequest(ioProduct, inComponentKind, false);
    } else {
        requests = MakeProductRequest(ioProduct);
    }
    // The fields common to every kind of request are filled in one place. The SHA-256 is looked up
    // by the URL, so the makers need not pass it on, and it stays empty when the server gave none.
    for (DownloadRequest& request : requests) {
        request.mSigned = ioProduct.mManifest.has_value();
        request.mExpectedSha256 = ExpectedSha256(ioProduct, request.mUrl);
    }
    return requests;
}

// Requests the complete installer, resuming after the bytes already on disk. The method is const
// for the manager only: a refused destination changes the status of the product passed in.
std::vector<DownloadRequest> UpdateManager::MakeProductRequest(ProductDescription& ioProduct) const
{
    Installer& installer = ioProduct.mInstaller;
    if (!AcceptsDestination(installer, installer.mInstallerPath, installer.mInstallerUrl, ioProduct.mLocalInfo.name)) {
        return {};
    }
    return {MakeRequest(installer.mInstallerUrl, installer.mInstallerPath, ioProduct.mChecksum, ioProduct.mSize,
                        installer.mDownloadedSize, std::string())};
}

// Joins two lists: the server's components give the checksum and size, the installer's components
// give the local path. The text finds an entry in the first list, and its permalink must equal the
// URL of an entry in the second. If either is missing, nothing is requested and the status stays
// as it was.
std::vector<DownloadRequest> UpdateManager::MakeComponentRequest(ProductDescription& ioProduct,
                                                                 const std::string& inText, bool inByName) const
{
    const std::string& name = ioProduct.mLocalInfo.name;
    const ResourceComponent* resource = FindResource(ioProduct, inByName ? NameIs : KindIs, inText);
    if (resource == nullptr) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Component " << inText << " not found for product " << name);
        return {};
    }
    const std::vector<InstallerComponent>& components = ioProduct.mInstaller.mInstallComponents;
    const auto component = std::find_if(components.begin(), components.end(), [&](const InstallerComponent& inItem) {
        return inItem.url == resource->permalink;
    });
    if (component == components.end()) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Component " << inText << " installer not found for product " << name);
        return {};
    }
    if (!AcceptsDestination(ioProduct.mInstaller, component->path, component->url, name)) {
        return {};
    }
    return {MakeRequest(component->url, component->path, resource->checksum, resource->size,
                        ioProduct.mInstaller.mDownloadedSize, std::string())};
}

// The bytes on disk are shared out over the components in order, each taking
// at most its own size.
std::vector<DownloadRequest> UpdateManager::MakePatchRequests(ProductDescription& ioProduct) const
{
    ReadComponentsInfo(ioProduct);
    std::uint64_t remaining = ioProduct.mInstaller.mDownloadedSize;
    std::vector<DownloadRequest> requests;
    for (const InstallerComponent& component : ioProduct.mInstaller.mInstallComponents) {
        const ResourceComponent* resource = FindResource(ioProduct, PermalinkIs, component.url);
        // Skipped components take no share of the bytes on disk, since the skip comes before the
        // share is worked out.
        if (resource == nullptr || component.status == ProductStatus::UpToDate) {
            continue;
        }
        if (!AcceptsDestination(ioProduct.mInstaller, component.path, component.url, ioProduct.mLocalInfo.name)) {
            // One refused destination gives up the whole patch, including requests already built,
            // so a patch never starts with one of its files left out.
            return {};
        }
        // With 150 bytes on disk and sizes of 100, 80 and 50, the starts are 100, 50 and 0: the
        // first is complete, the second resumes and the third begins afresh. As the start is at
        // most the remainder, the subtraction below cannot wrap around.
        const std::uint64_t start = std::min(remaining, resource->size);
        requests.push_back(
            MakeRequest(component.url, component.path, resource->checksum, resource->size, start, resource->hash));
        remaining -= start;
    }
    if (requests.empty()) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Can't start downloading components for product "
                                             << ioProduct.mLocalInfo.name << ": no components to install.'");
    }
    return requests;
}

// Pauses the download and keeps its files, so that LaunchDownload can resume it. True means that
// the product is known, not that a download was running.
bool UpdateManager::StopDownload(const ProductKey& inKey)
{
    const auto found = mProducts.find(inKey);
    if (found == mProducts.end()) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Could not find product info for " << inKey.sku << " while stopping download");
        return false;
    }
    ProductDescription& product = found->second;
    CLOG(LogChannels::kUpdateManager, LogLevels::Info, "Stop download for " << product.mLocalInfo.name << " (" << product.mLocalInfo.sku
                                                         << ")");
    // Only an interrupted download is changed here; once the owner has stopped it, it counts as
    // paused. Other statuses are left alone.
    if (product.Status() == ProductStatus::DownloadInterrupted) {
        product.mInstaller.SetStatus(ProductStatus::DownloadPaused);
    }
    // CancelDownload and LaunchDownload delete files as soon as this method returns, so the
    // downloader must have stopped writing by then. A pause without the wait would break them.
    product.mDownloader->PauseAndWait();
    return true;
}

// Stops the download, deletes its files and computes the status as if nothing had been fetched.
// False means an unknown product, an installer that is with the install thread, or an installer
// file that could not be deleted; in the last two cases the download has been paused all the same.
bool UpdateManager::CancelDownload(const ProductKey& inKey)
{
    CLOG(LogChannels::kUpdateManager, LogLevels::Info, "Cancel download for product " << inKey.sku);
    if (!StopDownload(inKey)) {
        return false;
    }
    const auto found = mProducts.find(inKey);
    if (found == mProducts.end()) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Could not cancel download for " << inKey.sku << ": product info not found");
        return false;
    }
    ProductDescription& product = found->second;
    // Tested before any deletion, because the install thread may be using these very files.
    if (IsWithInstallThread(product.mInstaller)) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Warning,
             "Could not cancel download for " << inKey.sku << ": its installer is running");
        return false;
    }
    // When the deletion fails, the install choice and the status are kept, as they still describe
    // what is on disk.
    if (!DeleteDownloadedFiles(product)) {
        return false;
    }
    product.mInstaller.mPatchChosen.reset(); // nothing on disk is left of that choice
    // Comes after the deletion, so that the status is not computed from files about to vanish.
    product.mInstaller.ComputeStatus(product.mLocalInfo.version, product.mLatestVersion);
    return true;
}

// Removes the component files first, then the installer. Only the installer and its confirm file
// decide the result; a component that cannot be removed does not make it false.
bool UpdateManager::DeleteDownloadedFiles(ProductDescription& ioProduct)
{
    for (const InstallerComponent& component : ioProduct.mInstaller.mInstallComponents) {
        RemoveQuietly(component.path);
    }
    const fs::path& path = ioProduct.mInstaller.mInstallerPath;
    // Without an installer path there is no main file to remove, which counts as success.
    if (path.empty()) {
        return true;
    }
    try {
        // If this removal throws, the next one is not reached, so an installer that stays on disk
        // also keeps its confirm file.
        RemoveFileOrThrow(LogChannels::kUpdateManager, path);
        RemoveFileOrThrow(LogChannels::kUpdateManager, ConfirmPath(path));
    } catch (const fs::filesystem_error&) {
        return false;
    }
    return true;
}

// Starts nothing itself: it stores the options in the installer and marks it InstallerStart. True
// therefore means that the install was accepted, not that it ran or succeeded.
bool UpdateManager::LaunchInstall(const ProductKey& inKey, bool inSilent, const std::string& inArgument,
                                  const std::string& inUnpackFolder, const std::string& inComponentKind)
{
    const auto found = mProducts.find(inKey);
    if (found == mProducts.end()) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Warning, "Could not find product info for " << inKey.sku << " while launching install");
        return false;
    }
    ProductDescription& product = found->second;
    const LocalProductInfo& info = product.mLocalInfo;
    Installer& installer = product.mInstaller;
    const ProductStatus status = installer.Status();
    // A failed install may be tried again with the installer already on disk, without another
    // download.
    const bool available = status == ProductStatus::InstallerAvailable || status == ProductStatus::InstallError;
    // A failed install waits in the install thread's finished queue until the
    // pass takes it back: it is not pushed a second time.
    if (!available || IsHandedOver(installer)) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Warning, "Attempt to launch installer for " << info.name << " (" << info.sku
                                               << ") but installer is not available.");
        return false;
    }
    // The text says "download"; it is kept as log readers know it.
    CLOG(LogChannels::kUpdateManager, LogLevels::Info, "Launch download for " << info.name << " (" << info.sku << ")");
    // An installer found complete on disk is installed as it was found, before the silent flag changes.
    installer.KeepInstallKind();
    installer.mSilent = inSilent;
    installer.mArguments = inArgument;
    // The folder given by the caller wins; an empty one falls back to the folder in the product's
    // local information.
    installer.mUnpackFolder = inUnpackFolder.empty() ? info.unpackFolder : inUnpackFolder;
    installer.mComponentKind = inComponentKind;
    // The status comes last, so an installer marked for start already has all its options.
    installer.SetStatus(ProductStatus::InstallerStart);
    return true;
}

// Like LaunchInstall, this only prepares the installer and marks it. The refusal text is both
// logged and handed to the caller if a string was passed; on success that string is not touched.
bool UpdateManager::LaunchUninstall(const ProductKey& inKey, bool inSilent, std::string* outRefusal)
{
    const auto found = mProducts.find(inKey);
    // Starts out as the text for an unknown product and is replaced once the product is found. An
    // empty text is the only way past the test below, so the iterator is valid after it.
    std::string refusal = "Could not find product info for " + inKey.sku;
    if (found != mProducts.end()) {
        // Must come before the refusal is worked out, which reads uninstallerFound from the same
        // local information.
        SelectUninstaller(found->second.mLocalInfo);
        const Installer& installer = found->second.mInstaller;
        refusal = UninstallRefusal(found->second.mLocalInfo, installer.Status(), IsHandedOver(installer));
    }
    if (!refusal.empty()) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Warning, "Attempt to launch uninstaller refused: " << refusal);
        if (outRefusal != nullptr) {
            *outRefusal = refusal;
        }
        return false;
    }
    const LocalProductInfo& info = found->second.mLocalInfo;
    Installer& installer = found->second.mInstaller;
    installer.mUninstallerPath = SelectedUninstaller(info);
    installer.mSilent = inSilent;
    // Set once the path and the silent flag are in place, as the status marks the installer ready
    // to run.
    installer.SetStatus(ProductStatus::UninstallerStart);
    CLOG(LogChannels::kUpdateManager, LogLevels::Info,
         "Launch uninstall for " << info.name << " (" << info.sku << "): " << installer.mUninstallerPath.string());
    return true;
}

} // namespace Corvane::UpdateManager
