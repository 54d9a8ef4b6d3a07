#include "Corvane/UpdateManager/DownloadFile.h"

#include "common/SSLContextInitializer.h"
#include "updatemanager/src/download/BackgroundDownloader.h"

namespace Corvane::UpdateManager {

static_assert(static_cast<int>(DownloadOutcome::Complete) == BackgroundDownloader::kComplete);
static_assert(static_cast<int>(DownloadOutcome::Failed) == BackgroundDownloader::kFailed);

DownloadOutcome DownloadFile(const DownloadRequest& inRequest)
{
    const Poco::SSLContextInitializer tls;
    BackgroundDownloader downloader;
    downloader.StartDownload(inRequest, true);
    downloader.mTask.wait();
    return static_cast<DownloadOutcome>(downloader.mStatus.load());
}

} // namespace Corvane::UpdateManager
