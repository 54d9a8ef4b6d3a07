// The installs and uninstalls the install thread runs on an installer.
#include "updatemanager/src/install/Installer.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/RetriedFileCalls.h"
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
    HeldInstallerFile file(mInstallerPath, mInstallerChecksum, mInstallerSha256);
    file.Hold();
    if (GetInstallerExtension(mInstallerPath) == ".zip") {
        if (file.Check() != FileCheck::Verified) {
            RefusedAfterCheck(file);
        } else if (Unzip(mInstallerPath)) {
            mProductStatus = ProductStatus::InstallComplete;
        } else {
            mProductStatus = ProductStatus::Error;
            CLOG(LogChannels::kInstall, LogLevels::Error, "Unzip failed of installer " << path);
            mErrorText = "Unzip failed " + path + "\n";
        }
        return;
    }
    const ProgramRun run = RunWithInteractiveRetry(file, mSilent);
    if (run == ProgramRun::Succeeded) {
        mProductStatus = ProductStatus::InstallComplete;
        return;
    }
    if (run == ProgramRun::NotVerified) {
        RefusedAfterCheck(file);
        return;
    }
    CLOG(LogChannels::kInstall, LogLevels::Error, "Install failed for installer " << path);
    mErrorText += "\nInstall failed " + path + "\n";
    mProductStatus = ProductStatus::InstallError;
}

// A failed silent run is retried once with the installer's own interface,
// unless the user declined to let it run as administrator.
ProgramRun Installer::RunWithInteractiveRetry(HeldInstallerFile& ioFile, bool inFirstSilent)
{
    const std::string path = ioFile.Path().string();
    const ProgramRun first = RunInstaller(*this, ioFile, inFirstSilent);
    if (first == ProgramRun::Succeeded) {
        CLOG(LogChannels::kInstall, LogLevels::Notice, "Install ok for installer " << path);
    }
    if (first != ProgramRun::Failed || !mSilent) {
        return first;
    }
    const ProgramRun second = RunInstaller(*this, ioFile, false);
    if (second == ProgramRun::Succeeded) {
        CLOG(LogChannels::kInstall, LogLevels::Notice,
             "Install firstly failed with silent install then succeed for installer " << path);
    }
    return second;
}

// A file that failed its check right before a start or an unpack is logged;
// one that is not what its download verified goes (RefuseDownload), and true
// is returned. With an MD5 alone the status stays; the manager recomputes it
// when the installer comes back.
bool Installer::RefusedAfterCheck(HeldInstallerFile& ioFile)
{
    const std::string path = ioFile.Path().string();
    CLOG(LogChannels::kInstall, LogLevels::Error, "Invalid checksum of installer " << path);
    mErrorText = "Checksum failed " + path + "\n";
    if (ioFile.LastCheck() != FileCheck::NotTheVerifiedFile) {
        return false;
    }
    ioFile.Release();
    RefuseDownload(ioFile.Path());
    return true;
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
        HeldInstallerFile file(ioComponent.path, ioComponent.checksum, ioComponent.sha256);
        file.Hold();
        if (GetInstallerExtension(ioComponent.path) == ".zip") {
            if (file.Check() != FileCheck::Verified) {
                return RefusedAfterCheck(file) ? ComponentOutcome::Refused : ComponentOutcome::Failure;
            }
            if (!Unzip(ioComponent.path)) {
                ioComponent.status = ProductStatus::Error;
                mProductStatus = ProductStatus::Error;
                CLOG(LogChannels::kInstall, LogLevels::Error, "Unzip failed for installer " << path);
                mErrorText = "Unzip failed " + path + "\n";
                return ComponentOutcome::Failure;
            }
        } else if (const ProgramRun run = RunWithInteractiveRetry(file, true); run != ProgramRun::Succeeded) {
            if (run == ProgramRun::NotVerified) {
                return RefusedAfterCheck(file) ? ComponentOutcome::Refused : ComponentOutcome::Failure;
            }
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

// A failed uninstaller is an error the host sees, with its exit code in the
// error text (it is not left "uninstall in progress").
void Installer::RunUninstall()
{
    const BusyScope busy(mBusy);
    std::string failure;
    if (RunUninstaller(mUninstallerPath, mSilent, mStartUninstaller, failure)) {
        mProductStatus = ProductStatus::UninstallComplete;
        return;
    }
    CLOG(LogChannels::kInstall, LogLevels::Error, failure);
    mErrorText = failure + "\n";
    mProductStatus = ProductStatus::Error;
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
