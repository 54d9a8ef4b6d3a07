#pragma once

#include "Corvane/UpdateManager/DownloadRequest.h"

namespace Corvane::UpdateManager {

// How a single download ended, numbered as the downloader's statuses.
enum class DownloadOutcome : int { Interrupted = 2, Paused = 3, Complete = 4, Failed = 5 };

// Fetches one file as the manager's downloader does (resumed, checked, with
// the system's proxies and TLS set-up) and waits for the end. Any thread.
DownloadOutcome DownloadFile(const DownloadRequest& inRequest);

} // namespace Corvane::UpdateManager
