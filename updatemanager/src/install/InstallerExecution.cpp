// The installs and uninstalls the install thread runs on an installer.
#include "updatemanager/src/install/Installer.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/RetriedFileCalls.h"
#include "updatemanager/src/download/FileChecksum.h"
#include "updatemanager/src/install/ConfirmFile.h"
#include "updatemanager/src/install/InstallerProcess.h"
#include "updatemanager/src/install/ZipExtractor.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <atomic>

namespace fs = boost::filesystem;

namespace Corvane::UpdateManager {

namespace {


// The path in double quotes, a double quote or ampersand inside escaped by an ampersand.
std::string QuotedForLog(const std::string& inPath)
{
    std::string quoted = "\"";
    for (const char c : inPath) {
        if (c == '"' || c == '&') {
            quoted += '&';
        }
        quoted += c;
    }
    return quoted + "\"";
}

// Marks the installer busy for the length of one command, whatever its outcome.
class BusyScope
{
public:
    explicit BusyScope(std::atomic<bool>& ioBusy) : mBusy(ioBusy) { mBusy = true; }
    ~BusyScope() { mBusy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::atomic<bool>& mBusy;
};

// What a download checked again right before it is run or unpacked is found to be.
enum class FileCheck {
    Verified,
    ChecksumDiffers,    // an MD5 alone differs
    NotTheVerifiedFile, // differs from the SHA-256 it was verified against
};

// The file is read once for both digests.
FileCheck CheckBeforeRun(const std::string& inMd5, const std::string& inSha256, const fs::path& inPath)
{
    if (inSha256.empty()) {
        const bool differs = !inMd5.empty() && inMd5 != ComputeFileChecksum(inPath);
        return differs ? FileCheck::ChecksumDiffers : FileCheck::Verified;
    }
    const Checksums checksums = ComputeFileChecksums(inPath);
    const bool same = checksums.sha256 == inSha256 && (inMd5.empty() || checksums.md5 == inMd5);
    return same ? FileCheck::Verified : FileCheck::NotTheVerifiedFile;
}

} // namespace

void Installer::RunInstall()
{
    const std::string path = mInstallerPath.string();
    CLOG(LogChannels::kInstall, LogLevels::Notice, "Run " << path << " " << mArguments);
    mInstallProgress = -1.0;
    const BusyScope busy(mBusy);
    try {
        InstallMainFile();
    } catch (const fs::filesystem_error& inError) {
        CLOG(LogChannels::kInstall, LogLevels::Error, "Failed to run installer: " << inError.what());
        mErrorText = "Failed to run installer " + path + " " + inError.what() + "\n";
        mProductStatus = ProductStatus::InstallError;
    }
}

void Installer::InstallMainFile()
{
    const std::string path = mInstallerPath.string();
    if (!fs::exists(mInstallerPath)) {
        CLOG(LogChannels::kInstall, LogLevels::Error, QuotedForLog(path) << " does not exist");
        mErrorText = "Installer file does not exist on disk:\n" + path + "\n";
        mProductStatus = ProductStatus::InstallError;
        return;
    }
    const FileCheck check = CheckBeforeRun(mInstallerChecksum, mInstallerSha256, mInstallerPath);
    if (check != FileCheck::Verified) {
        // With an MD5 alone the status stays; the manager recomputes it when
        // the installer comes back.
        CLOG(LogChannels::kInstall, LogLevels::Error, "Invalid checksum of installer " << path);
        mErrorText = "Checksum failed " + path + "\n";
        if (check == FileCheck::NotTheVerifiedFile) {
            RefuseDownload(mInstallerPath);
        }
        return;
    }
    if (GetInstallerExtension(mInstallerPath) == ".zip") {
        if (Unzip(mInstallerPath)) {
            mProductStatus = ProductStatus::InstallComplete;
        } else {
            mProductStatus = ProductStatus::Error;
            CLOG(LogChannels::kInstall, LogLevels::Error, "Unzip failed of installer " << path);
            mErrorText = "Unzip failed " + path + "\n";
        }
        return;
    }
    if (RunWithInteractiveRetry(mInstallerPath, mSilent)) {
        mProductStatus = ProductStatus::InstallComplete;
        return;
    }
    CLOG(LogChannels::kInstall, LogLevels::Error, "Install failed for installer " << path);
    mErrorText += "\nInstall failed " + path + "\n";
    mProductStatus = ProductStatus::InstallError;
}

// A failed silent run is retried once with the installer's own interface,
// unless the user declined to let it run as administrator.
bool Installer::RunWithInteractiveRetry(const fs::path& inPath, bool inFirstSilent)
{
    const std::string path = inPath.string();
    const ProgramRun first = RunInstaller(*this, inPath, inFirstSilent);
    if (first == ProgramRun::Succeeded) {
        CLOG(LogChannels::kInstall, LogLevels::Notice, "Install ok for installer " << path);
        return true;
    }
    if (first == ProgramRun::Failed && mSilent && RunInstaller(*this, inPath, false) == ProgramRun::Succeeded) {
        CLOG(LogChannels::kInstall, LogLevels::Notice,
             "Install firstly failed with silent install then succeed for installer " << path);
        return true;
    }
    return false;
}

// A file that no longer is what its download verified is never run: it goes,
// with its confirm file, and the download counts as failed.
void Installer::RefuseDownload(const fs::path& inPath)
{
    RemoveFile(LogChannels::kInstall, inPath);
    RemoveFile(LogChannels::kInstall, ConfirmPath(inPath));
    mProductStatus = ProductStatus::DownloadError;
}

void Installer::RunPatchInstall(const std::string& inComponentKind)
{
    mInstallProgress = -1.0;
    const BusyScope busy(mBusy);
    if (!inComponentKind.empty()) {
        const auto component = std::find_if(mInstallComponents.begin(), mInstallComponents.end(),
                                             [&inComponentKind](const InstallerComponent& inComponent) {
                                                 return inComponent.kind == inComponentKind;
                                             });
        if (component != mInstallComponents.end()
            && InstallComponent(*component, inComponentKind) == ComponentOutcome::Success) {
            mProductStatus = ProductStatus::InstallComplete;
        }
        return;
    }
    for (InstallerComponent& component : mInstallComponents) {
        const ComponentOutcome outcome = InstallComponent(component, inComponentKind);
        if (outcome == ComponentOutcome::Refused) {
            return;
        }
        if (outcome == ComponentOutcome::Failure) {
            CLOG(LogChannels::kInstall, LogLevels::Error, "Failed to run installer: " << QuotedForLog(component.path.string()));
            mProductStatus = ProductStatus::InstallError;
            return;
        }
    }
    mProductStatus = ProductStatus::InstallComplete;
}

Installer::ComponentOutcome Installer::InstallComponent(InstallerComponent& ioComponent,
                                                        const std::string& inComponentKind)
{
    if (inComponentKind.empty() && ioComponent.status != ProductStatus::InstallerAvailable) {
        return ComponentOutcome::Success;
    }
    const std::string path = ioComponent.path.string();
    CLOG(LogChannels::kInstall, LogLevels::Notice, "Run " << path << " " << mArguments);
    try {
        if (!fs::exists(ioComponent.path)) {
            CLOG(LogChannels::kInstall, LogLevels::Error, QuotedForLog(path) << " does not exist");
            mErrorText = "File not existing " + path + "\n";
            mProductStatus = ProductStatus::InstallError;
            return ComponentOutcome::Failure;
        }
        const FileCheck check = CheckBeforeRun(ioComponent.checksum, ioComponent.sha256, ioComponent.path);
        if (check != FileCheck::Verified) {
            CLOG(LogChannels::kInstall, LogLevels::Error, "Invalid checksum of installer " << path);
            mErrorText = "Checksum failed " + path + "\n";
            if (check == FileCheck::NotTheVerifiedFile) {
                RefuseDownload(ioComponent.path);
                return ComponentOutcome::Refused;
            }
            return ComponentOutcome::Failure;
        }
        if (GetInstallerExtension(ioComponent.path) == ".zip") {
            if (!Unzip(ioComponent.path)) {
                ioComponent.status = ProductStatus::Error;
                mProductStatus = ProductStatus::Error;
                CLOG(LogChannels::kInstall, LogLevels::Error, "Unzip failed for installer " << path);
                mErrorText = "Unzip failed " + path + "\n";
                return ComponentOutcome::Failure;
            }
        } else if (!RunWithInteractiveRetry(ioComponent.path, true)) {
            mProductStatus = ProductStatus::InstallError;
            mErrorText += "\nInstall failed " + path + "\n";
            CLOG(LogChannels::kInstall, LogLevels::Error, "Error during install of " << path);
            return ComponentOutcome::Failure;
        }
    } catch (const fs::filesystem_error& inError) {
        CLOG(LogChannels::kInstall, LogLevels::Error, "Failed to run installer: " << inError.what());
        mErrorText = "Failed to run installer " + path + " " + inError.what() + "\n";
        mProductStatus = ProductStatus::InstallError;
        return ComponentOutcome::Failure;
    }
    ioComponent.status = ProductStatus::InstallComplete;
    mProductStatus = ProductStatus::InstallInProgress;
    return ComponentOutcome::Success;
}

void Installer::RunUninstall()
{
    const BusyScope busy(mBusy);
    if (RunUninstaller(mUninstallerPath, mSilent, mStartProgram)) {
        mProductStatus = ProductStatus::UninstallComplete;
    }
}

bool Installer::Unzip(const fs::path& inZipPath)
{
    fs::path target = mUnpackFolder.empty() ? inZipPath.parent_path() : fs::path(mUnpackFolder);
    if (target.empty()) {
        target = ".";
    }
    ZipExtractor extractor(target);
    if (extractor.Extract(inZipPath)) {
        return true;
    }
    CLOG(LogChannels::kInstall, LogLevels::Warning, "Unzip of " << inZipPath.string() << " stopped: " << extractor.Error());
    return false;
}

} // namespace Corvane::UpdateManager
