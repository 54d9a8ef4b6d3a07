#pragma once

#include "updatemanager/src/install/HeldInstallerFile.h"
#include "updatemanager/src/install/InstallerComponent.h"
#include "updatemanager/src/install/InstallerStart.h"
#include "Corvane/UpdateManager/ProductKey.h"
#include "Corvane/UpdateManager/ProductStatus.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Corvane::UpdateManager {

// A product's status and everything needed to install what was downloaded.
// The manager's thread owns it, except while the install thread holds it
// (from the push of its command until PopFinished hands it back): then only
// that thread writes it, and the manager's thread reads only the atomics.
class Installer
{
public:
    Installer() = default;
    Installer(const Installer& inOther);
    Installer& operator=(const Installer& inOther);
    virtual ~Installer() = default;

    // Sets the identity and paths, then computes the status from the versions and the disk.
    void Init(const ProductKey& inKey, const std::string& inInstallerUrl,
              const std::string& inChecksum, const boost::filesystem::path& inInstallerPath,
              const boost::filesystem::path& inUninstallerPath,
              const std::string& inInstalledVersion, const std::string& inLatestVersion);
    // Sets mProductStatus and mDownloadedSize from the versions and what lies on disk.
    void ComputeStatus(const std::string& inInstalledVersion, const std::string& inLatestVersion);

    void AddComponent(const std::string& inUrl, const std::string& inChecksum,
                      const boost::filesystem::path& inPath, const std::string& inInstalledHash,
                      const std::string& inHash, bool inInfoFound, const std::string& inKind,
                      const std::string& inName, const std::string& inVersion);
    void UpdateComponentStatus(InstallerComponent& ioComponent) const;
    // True when the components are installed instead of the main installer file.
    bool IsPatchInstall() const;
    // Whether the components or the main file are fetched and installed: the
    // choice kept by KeepInstallKind, else IsPatchInstall.
    bool InstallsComponents() const;
    // Fixes the answer of InstallsComponents for the download being launched
    // (or the install of one found on disk), its status computations and its
    // install, whatever mSilent is later. A cancelled download forgets it.
    void KeepInstallKind() { mPatchChosen = InstallsComponents(); }

    // Run by the install thread for "install in progress" and "uninstall in progress".
    void RunInstall();
    void RunPatchInstall(const std::string& inComponentKind);
    // "uninstall complete", or "error" with the reason in mErrorText.
    void RunUninstall();
    // Unpacks into mUnpackFolder, or beside the package when it is empty.
    bool Unzip(const boost::filesystem::path& inZipPath);

    ProductStatus Status() const { return mProductStatus; }
    void SetStatus(ProductStatus inStatus) { mProductStatus = inStatus; }

    bool mInitialized = false;
    ProductKey mKey;
    std::string mInstallerUrl;
    std::string mInstallerChecksum;
    // The file's SHA-256 when the server gave one: checked with the MD5 right before the run.
    std::string mInstallerSha256;
    boost::filesystem::path mInstallerPath;
    boost::filesystem::path mUninstallerPath;
    std::uint64_t mDownloadedSize = 0;
    // Written by the manager's thread, and by the install thread while it holds the installer.
    std::atomic<ProductStatus> mProductStatus{ProductStatus::Error};
    std::string mErrorText;
    bool mSilent = false;
    // Written by the install thread: set for the length of one command.
    std::atomic<bool> mBusy{false};
    std::string mArguments;
    std::string mUnpackFolder;
    // Written by the install thread while it holds the installer; read by the window.
    std::atomic<double> mInstallProgress{-1.0};
    std::vector<InstallerComponent> mInstallComponents;
    std::string mComponentKind;
    std::vector<std::string> mHandledHashes;
    // Set by KeepInstallKind; empty until a download or an install is launched.
    std::optional<bool> mPatchChosen;
    // Start the installer and uninstaller programs; tests give fakes.
    ProgramStarter mStartProgram = [](const Platform::HeldFile& inProgram, const std::vector<std::string>& inArguments,
                                      Platform::StartMode inMode) {
        return Platform::StartAndWait(inProgram, inArguments, inMode);
    };
    PathStarter mStartUninstaller = [](const std::string& inPath, const std::vector<std::string>& inArguments,
                                       Platform::StartMode inMode) {
        return Platform::StartAndWait(inPath, inArguments, inMode);
    };

private:
    enum class ComponentOutcome {
        Success,
        Failure,
        Refused, // not the file its download verified: removed
    };
    ComponentOutcome InstallComponent(InstallerComponent& ioComponent, const std::string& inComponentKind);
    void InstallMainFile();
    void RefuseDownload(const boost::filesystem::path& inPath);
    bool RefusedAfterCheck(HeldInstallerFile& ioFile);
    ProgramRun RunWithInteractiveRetry(HeldInstallerFile& ioFile, bool inFirstSilent);
    bool ComponentsArePending() const;

    struct DiskFindings {
        bool found = false;
        bool confirmed = true;
        std::uint64_t partialSize = 0;
    };
    void ComputeDiskStatus();
    DiskFindings FindInstallerFile() const;
    DiskFindings FindComponentFiles();
    bool ConfirmInstallerFile() const;
    bool ConfirmComponentFiles();
    bool ComponentsArePaused() const;
};

} // namespace Corvane::UpdateManager
