#pragma once

#include <cstdint>

namespace Corvane::UpdateManager {

// A product's status; values are fixed and stored as they are.
enum class ProductStatus : std::uint32_t {
    Unknown = 0,
    UpToDate = 1,
    UpdateNeeded = 2,
    WaitingForOtherDownloads = 3,
    DownloadInProgress = 4,
    DownloadPaused = 5,
    DownloadInterrupted = 6,
    DownloadError = 7,
    InstallerAvailable = 8,
    InstallerStart = 9,
    InstallInProgress = 10,
    InstallComplete = 11,
    InstallError = 12,
    UninstallerStart = 13,
    UninstallInProgress = 14,
    UninstallComplete = 15,
    Error = 16,
};

// The display name used in every log line; "<error state unknown>" from 17 up.
const char* ProductStatusName(ProductStatus inStatus);

} // namespace Corvane::UpdateManager
