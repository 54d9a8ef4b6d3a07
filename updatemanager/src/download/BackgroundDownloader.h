#pragma once

#include "Corvane/UpdateManager/DownloadRequest.h"
#include "updatemanager/src/net/HttpClient.h"
#include "updatemanager/src/download/StreamedChecksum.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace Corvane::UpdateManager {

// Downloads one file, or a product's components one after another, on a
// background task: resumes or restarts partial files, can be paused from
// another thread, and verifies size and MD5 at the end; the MD5 is taken
// while the body arrives, and the file is read again only when the body
// cannot be shown to have covered it. It publishes its
// state in atomics that the caller polls; it sends no events.
// Threads: the caller (the thread that drives the update manager) starts and
// pauses; the task writes the progress values while the window and the
// manager read them. The caller waits for the task before it writes anything
// the task reads.
class BackgroundDownloader
{
public:
    enum Status : int {
        kNotStarted = 0,
        kRunning = 1,
        kInterrupted = 2,
        kPaused = 3,
        kComplete = 4,
        kFailed = 5,
    };

    // Bytes of a partial file that are fetched again on resume; a failure with
    // no more than this on disk counts as failed rather than interrupted.
    static constexpr std::int64_t kResumeOverlap = 32768;

    BackgroundDownloader();
    ~BackgroundDownloader();

    BackgroundDownloader(const BackgroundDownloader&) = delete;
    BackgroundDownloader& operator=(const BackgroundDownloader&) = delete;

    // Returns at once; the transfer runs on a background task.
    void StartDownload(const DownloadRequest& inRequest, bool inSingle);
    void StartComponentDownloads(const std::vector<DownloadRequest>& inRequests);

    // Asks a running transfer to stop and waits for the task to end; the
    // partial file stays. The task sees the request within a quarter second
    // wherever it is (waiting for the server, reading, hashing), except in
    // the connection set-up, which keeps its own timeout.
    void PauseAndWait();

    double GetOverallProgress() const;

    std::future<void> mTask;
    std::atomic<int> mKeepRunning{0}; // written by the caller (0) and the task (back to 1)
    std::atomic<double> mProgress{0.0}; // written by the task, and by the caller before it starts
    std::atomic<int> mStatus{kNotStarted}; // written by the task, and by the caller before it starts
    HttpClient mHttpClient;
    std::atomic<std::int64_t> mSize{0}; // written by the task, and by the caller before it starts
    std::atomic<std::int64_t> mTotalLenght{0}; // written by the task, and by the caller before it starts
    // The task writes the checksums and extensions; read them once mStatus is 4.
    std::string mComputedChecksum;
    std::vector<std::string> mComputedChecksums;
    std::string mExtension;
    std::vector<std::string> mExtensions;
    // The MD5 the last verification took from the arriving body; empty when it read the file.
    std::string mStreamedChecksum;
    // Written by the caller before the task starts; constant while it runs.
    std::vector<DownloadRequest> mRequests;
    std::atomic<int> mCurrentIndex{-1}; // written by the task, and by the caller before it starts
    std::int64_t mTotalExpectedSize = 0; // written by the caller before the task starts
    std::vector<std::string> mSkippedHashes; // caller's thread only

private:
    void StopTask();
    void RunTask(bool inSingle, const DownloadRequest& inRequest);
    void DownloadOne(const DownloadRequest& inMsg);
    std::int64_t ChooseStart(const DownloadRequest& inMsg, const boost::filesystem::path& inPath,
                             std::int64_t inFileSize);
    std::int64_t RestartAtZero(std::fstream& ioFile, const boost::filesystem::path& inPath);
    // Reads the body into the file; a body passing inLimit (when above 0) fails the download.
    void Transfer(std::ostream& ioFile, std::int64_t inLimit);
    void ForgetEarlierRun();
    void FinishTransfer(const DownloadRequest& inMsg, const boost::filesystem::path& inPath,
                        std::int64_t inElapsedMs);
    int VerifyDownload(const DownloadRequest& inMsg, const boost::filesystem::path& inPath, int inIndex);
    void FailOrInterrupt();
    bool StopAsked() const { return mKeepRunning == 0; }
    void Pause();
    Checksums ChecksumsOf(const boost::filesystem::path& inPath, bool inWithSha256);

    StreamedChecksum mStreamed; // the task's
};

} // namespace Corvane::UpdateManager
