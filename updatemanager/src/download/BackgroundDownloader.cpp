/*
 * Fetches files over HTTP into given paths on one background task, either a single request or a
 * list run in order, resuming from what is already on disk and verifying sizes and digests at the
 * end. A start first stops and waits for the earlier task, resets the shared state and launches
 * RunTask, which calls DownloadOne for each file. DownloadOne picks the start position, connects,
 * lets Transfer move the body and hands a whole body to FinishTransfer for checking. Control flows
 * through mStatus: kRunning means carry on, and another value ends the run. mCurrentIndex is the
 * place in the list, or -1 for a single download, and mKeepRunning set to 0 asks the task to end.
 */
#include "updatemanager/src/download/BackgroundDownloader.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/ExceptionText.h"
#include "common/FileStreams.h"
#include "common/RetriedFileCalls.h"
#include "platform/ThreadName.h"
#include "Corvane/UpdateManager/FileChecksum.h"
#include "updatemanager/src/download/GatheringStreamBuf.h"
#include "updatemanager/src/net/HttpText.h"

#include <Poco/URI.h>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>

namespace fs = boost::filesystem;

namespace Corvane::UpdateManager {

namespace {

// The share of the file already on disk, capped at 1: 250 bytes of 1000 give 0.25 and 1200 of 1000
// give 1.0. An unknown size (below 1) gives 0 and avoids a division by zero.
double StartingProgress(std::int64_t inStart, std::int64_t inExpectedSize)
{
    if (inExpectedSize < 1 || inStart < 0) {
        return 0.0;
    }
    return std::min(1.0, static_cast<double>(inStart) / static_cast<double>(inExpectedSize));
}

// The URL as requested: a URL without scheme is an http one.
std::string RequestedUrl(const std::string& inUrl)
{
    ::Poco::URI uri(inUrl);
    // A text such as "host/file" parses without a scheme, so it is parsed again with the prefix to
    // make "host" the host and not a part of the path.
    if (uri.getScheme().empty()) {
        uri = ::Poco::URI("http://" + inUrl);
    }
    return uri.toString();
}

// URLs of a scheme nothing here speaks. A URL without a scheme is an http one.
bool IsFtpUrl(const std::string& inUrl)
{
    try {
        const std::string scheme = ::Poco::URI(inUrl).getScheme();
        return scheme == "ftp" || scheme == "ftps";
    } catch (const std::exception&) {
        return false; // the task reports the URL it cannot read
    }
}

std::int64_t ElapsedMs(std::chrono::steady_clock::time_point inSince)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inSince).count();
}

// Chunks arrive in 8 KiB pieces; writing them one system call each costs
// as much as receiving them, so they are gathered before they reach the file.
constexpr std::size_t kFileBufferSize = 1 << 20;

// Opens the destination for writing at inStart without truncating it.
void OpenAt(std::fstream& ioFile, const fs::path& inPath, std::int64_t inStart)
{
    // Opening with in and out but without trunc keeps the bytes to resume from, but fails on a
    // file that does not exist, so an empty one is made first.
    if (!fs::exists(inPath)) {
        OpenOutputFile(inPath).close();
    }
    OpenFile(ioFile, inPath, std::ios::in | std::ios::out | std::ios::binary);
    ioFile.seekp(inStart);
}

} // namespace

BackgroundDownloader::BackgroundDownloader()
{
    // The HTTP client asks this between its waits, and the same check is passed to the hashing, so
    // one stop request ends either of them.
    mHttpClient.mStopCheck = [this] { return StopAsked(); };
}

// The task uses this object's members through its captured pointer, so it must have ended before
// they are destroyed.
BackgroundDownloader::~BackgroundDownloader()
{
    PauseAndWait();
}

// The caller's request is copied, and its start position is replaced by the size of the file on
// disk. If that size cannot be read, the error is logged and the position stays as the caller gave
// it.
void BackgroundDownloader::StartDownload(const DownloadRequest& inRequest, bool inSingle)
{
    PauseAndWait();
    if (inSingle) {
        // Set only after the wait above, because a running task still reads and advances the
        // index.
        mCurrentIndex = -1;
    }
    DownloadRequest request = inRequest;
    try {
        if (fs::exists(request.mDestination)) {
            request.mStartingPosition = static_cast<std::int64_t>(fs::file_size(request.mDestination));
        }
    } catch (const std::exception& e) {
        CLOG(LogChannels::kDownload, LogLevels::Error,
             "Error while reading file size for" << request.mDestination << " : " << DescribeException(e));
    }
    // RunTask's loop goes on only for kNotStarted or kRunning, so a kPaused or kFailed left by an
    // earlier run would end a list before its first file.
    mStatus = kNotStarted;
    mProgress = StartingProgress(request.mStartingPosition, request.mExpectedSize);
    mKeepRunning = 1;
    if (IsFtpUrl(request.mUrl)) {
        // Nothing here speaks ftp: fail at once instead of waiting for ever.
        CLOG(LogChannels::kDownload, LogLevels::Error, "Error while downloading " << RedactUserInfo(request.mUrl) << " to "
                                                                    << request.mDestination
                                                                    << " : unsupported URL scheme");
        // No task is launched here, so mTask stays invalid and a later StopTask returns at once.
        mStatus = kFailed;
        return;
    }
    // The request is captured by value because the task outlives this call and its local copy.
    mTask = std::async(std::launch::async, [this, inSingle, request] { RunTask(inSingle, request); });
}

// A single download uses inRequest; a list reads mRequests at mCurrentIndex instead.
// FinishTransfer advances the index and leaves kRunning while files remain, and sets the index to
// -1 after the last one. A pause, interruption or failure ends the loop with the index still at
// the file concerned.
void BackgroundDownloader::RunTask(bool inSingle, const DownloadRequest& inRequest)
{
    Platform::NameCurrentThread("download");
    if (inSingle) {
        DownloadOne(inRequest);
        return;
    }
    while (mCurrentIndex != -1 && (mStatus == kNotStarted || mStatus == kRunning)) {
        DownloadOne(mRequests[static_cast<std::size_t>(mCurrentIndex)]);
    }
}

// Starts the requests in order, leaving out those whose hash is in mSkippedHashes. The result
// vectors are sized for the full list, so an index into the shorter mRequests fits them too.
void BackgroundDownloader::StartComponentDownloads(const std::vector<DownloadRequest>& inRequests)
{
    if (inRequests.empty()) {
        return;
    }
    // The vectors below are the running task's: stop it before touching them.
    StopTask();
    mRequests.clear();
    mComputedChecksums.assign(inRequests.size(), std::string());
    mExtensions.assign(inRequests.size(), std::string());
    mTotalExpectedSize = 0;
    for (const DownloadRequest& request : inRequests) {
        // StopTask, unlike PauseAndWait, keeps the skipped hashes for this test. StartDownload or
        // ForgetEarlierRun clears them afterwards, so a skip holds for one run only.
        if (std::find(mSkippedHashes.begin(), mSkippedHashes.end(), request.mHash) != mSkippedHashes.end()) {
            continue;
        }
        mRequests.push_back(request);
        mTotalExpectedSize += request.mExpectedSize;
    }
    mCurrentIndex = 0;
    if (mRequests.empty()) {
        ForgetEarlierRun(); // everything was left out: nothing to start
        return;
    }
    StartDownload(mRequests.front(), false);
}

// Resets what an earlier run left, so that a run with nothing to fetch does not show its status,
// progress or checksum. The status stays kNotStarted, not kComplete.
void BackgroundDownloader::ForgetEarlierRun()
{
    mStatus = kNotStarted;
    mProgress = 0.0;
    mSize = 0;
    mTotalLenght = 0;
    mComputedChecksum.clear();
    mExtension.clear();
    mSkippedHashes.clear();
}

// Asks the task to end and waits until it has. get() also invalidates the future, so a second call
// does not wait. It must not be called on the task's own thread, which would wait for itself.
void BackgroundDownloader::StopTask()
{
    mKeepRunning = 0;
    if (mTask.valid()) {
        mTask.get();
    }
}

void BackgroundDownloader::PauseAndWait()
{
    StopTask();
    mSkippedHashes.clear();
}

// Weights each file by its expected size. With files of 100 and 300 bytes, the first done and the
// second half way, the result is (100 + 150) / 400 = 0.625.
double BackgroundDownloader::GetOverallProgress() const
{
    // Read once, because the task may move the index while this runs on another thread.
    const int current = mCurrentIndex;
    if (current == -1) {
        return mProgress;
    }
    if (mRequests.empty() || mTotalExpectedSize <= 0) {
        return 0.0;
    }
    const auto index = static_cast<std::size_t>(current);
    double done = 0.0;
    for (std::size_t i = 0; i < index && i < mRequests.size(); ++i) {
        done += static_cast<double>(mRequests[i].mExpectedSize);
    }
    if (index < mRequests.size()) {
        done += static_cast<double>(mRequests[index].mExpectedSize) * mProgress;
    }
    return done / static_cast<double>(mTotalExpectedSize);
}

// Runs one file from connection to verification and reports the outcome through mStatus alone;
// standard exceptions are caught here and turned into a status, so they do not reach the future.
void BackgroundDownloader::DownloadOne(const DownloadRequest& inMsg)
{
    const fs::path path(inMsg.mDestination);
    CLOG(LogChannels::kDownload, LogLevels::Notice, "Download start " << RedactUserInfo(inMsg.mUrl));
    mStreamedChecksum.clear();
    mStreamed.Abandon();
    try {
        const std::int64_t file_size = fs::exists(path) ? static_cast<std::int64_t>(fs::file_size(path)) : 0;
        CLOG(LogChannels::kDownload, LogLevels::Info, "Download -> " << path << CLOG_VAR(inMsg.mExpectedSize)
                                                       << CLOG_VAR(inMsg.mExpectedChecksum)
                                                       << CLOG_VAR(inMsg.mStartingPosition) << CLOG_VAR(file_size));
        const std::string url = RequestedUrl(inMsg.mUrl);
        mStatus = kRunning;
        const auto started = std::chrono::steady_clock::now();
        std::int64_t starting_position = ChooseStart(inMsg, path, file_size);
        mProgress = StartingProgress(inMsg.mStartingPosition, inMsg.mExpectedSize);
        // Set before connecting, so that FailOrInterrupt judges an early error by the position to
        // resume from.
        mSize = starting_position;

        std::fstream file;
        OpenAt(file, path, starting_position);
        // Declared after the file so that it is destroyed before the stream buffer it writes to.
        GatheringStreamBuf gathering(*file.rdbuf(), kFileBufferSize);
        std::ostream output(&gathering);
        mHttpClient.mStartPosition = starting_position;
        mHttpClient.Get(url, {});
        // A start position changed by Get means the server did not honour the requested one;
        // writing the body at the old offset would corrupt the file.
        if (mHttpClient.mResponseOk && mHttpClient.mStartPosition != starting_position) {
            starting_position = RestartAtZero(file, path);
        }
        // The size the finished file must have: resuming at 600 with 400 bytes still to come gives
        // 1000.
        mTotalLenght = mHttpClient.mStartPosition + mHttpClient.mContentLength;
        CLOG(LogChannels::kDownload, LogLevels::Info, "Download: setup http client" << CLOG_VAR(mTotalLenght)
                                                                      << CLOG_VAR(starting_position));
        if (mHttpClient.mResponseOk) {
            // For a signed request the extension comes from the destination path, not from the
            // server's response.
            const int index = mCurrentIndex;
            (index == -1 ? mExtension : mExtensions[static_cast<std::size_t>(index)]) =
                inMsg.mSigned ? path.extension().string() : mHttpClient.mFileExtension;
            mProgress = mHttpClient.mProgressFraction.load();
            // Hashing the chunks as they arrive can spare a second read of the file, and is
            // started only when there is a digest to compare with.
            if (!inMsg.mExpectedChecksum.empty() || !inMsg.mExpectedSha256.empty()) {
                // The part on disk comes first.
                mStreamed.Begin(path, starting_position, !inMsg.mExpectedSha256.empty(), mHttpClient.mStopCheck);
            }
            // The expected size limits the body when it is signed or when the server gives no
            // length (-1). A limit of 0 turns the check in Transfer off.
            const bool capped = inMsg.mSigned || mHttpClient.mContentLength == -1;
            Transfer(output, capped ? inMsg.mExpectedSize : 0);
        } else if (mHttpClient.mResult == HttpClient::kResultStopped) {
            Pause();
        } else if (mHttpClient.mResult == HttpClient::kResultNoResponse) {
            CLOG(LogChannels::kDownload, LogLevels::Warning, "Download connection failed");
            mStatus = kInterrupted;
        } else {
            CLOG(LogChannels::kDownload, LogLevels::Warning, "Download unknown error (size: " << mSize << ")");
            FailOrInterrupt();
        }
        // The gathered bytes must reach the file before it is closed, since verification reads its
        // size and perhaps its content. A write error shows up only here, and then the streamed
        // digests may describe bytes that are not on disk.
        output.flush();
        file.close();
        if (!output || file.fail()) {
            mStreamed.Abandon(); // some chunk may not have reached the file
        }
        // Still kRunning means that Transfer received the whole body; only then is the file
        // verified.
        if (mStatus == kRunning) {
            FinishTransfer(inMsg, path, ElapsedMs(started));
        } else if (mStatus == kFailed && inMsg.mExpectedSize > 0 && mSize > inMsg.mExpectedSize) {
            RemoveFileOrThrow(LogChannels::kDownload, path); // never verified: nothing of it is kept
        }
    } catch (const std::exception& e) {
        CLOG(LogChannels::kDownload, LogLevels::Error, "Error while downloading " << RedactUserInfo(inMsg.mUrl) << " to "
                                                                    << path.string() << " : " << DescribeException(e));
        FailOrInterrupt();
    }
}

// Gives the offset to write from. A file whose size differs from the request's start position is
// removed and fetched anew. Otherwise the download steps back kResumeOverlap bytes from the end
// and fetches that stretch again; a file no longer than the overlap starts at 0.
std::int64_t BackgroundDownloader::ChooseStart(const DownloadRequest& inMsg, const fs::path& inPath,
                                               std::int64_t inFileSize)
{
    if (inFileSize != inMsg.mStartingPosition) {
        CLOG(LogChannels::kDownload, LogLevels::Info, "Download (restart): the file is already existing but has the wrong size");
        if (fs::exists(inPath)) {
            RemoveFileOrThrow(LogChannels::kDownload, inPath);
        }
        return 0;
    }
    if (inMsg.mStartingPosition > 0) {
        CLOG(LogChannels::kDownload, LogLevels::Info, "Download (resume)");
        return inFileSize > kResumeOverlap ? inFileSize - kResumeOverlap : 0;
    }
    return 0;
}

// The server sends the whole file although a part was asked for: what is on
// disk goes, and the body is written from the first byte.
std::int64_t BackgroundDownloader::RestartAtZero(std::fstream& ioFile, const fs::path& inPath)
{
    CLOG(LogChannels::kDownload, LogLevels::Info, "Download (restart): the server sends the whole file");
    // An open stream cannot be opened again, so it is closed first. The gathering buffer stays
    // attached to the same stream buffer and holds nothing yet.
    ioFile.close();
    OpenFile(ioFile, inPath, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
    mSize = 0;
    mProgress = 0.0;
    return 0;
}

// Moves the body chunk by chunk. Each way out other than a whole body changes mStatus, and
// DownloadOne relies on that to decide whether to verify.
void BackgroundDownloader::Transfer(std::ostream& ioFile, std::int64_t inLimit)
{
    while (mHttpClient.HasBytesToRead()) {
        const std::int64_t chunk = mHttpClient.Read(ioFile);
        if (chunk > 0) {
            mProgress = mHttpClient.mProgressFraction.load();
            mSize = mHttpClient.mPosition.load();
            // A body longer than allowed (one without a length may never end) is refused.
            if (inLimit > 0 && mSize > inLimit) {
                CLOG(LogChannels::kDownload, LogLevels::Error, "Download refused: the body passed the expected size " << inLimit);
                mHttpClient.DropBody();
                mStreamed.Abandon();
                // The chunk that passed the limit has already been written to the output; this
                // status together with mSize above the expected size makes DownloadOne remove the
                // file. With a limit of 1000, 1000 bytes pass and 1001 are refused.
                mStatus = kFailed;
                break;
            }
            // mSize is the position after the chunk, so the chunk's own offset lies before it:
            // 8192 bytes ending at 24576 began at 16384.
            mStreamed.Add(mSize - chunk, mHttpClient.mBuffer, static_cast<std::size_t>(chunk));
        }
        // Asked before the test for an empty chunk, so that a read cut short by a stop counts as
        // paused and not as interrupted.
        if (StopAsked()) {
            Pause();
            break;
        }
        if (chunk == 0) {
            CLOG(LogChannels::kDownload, LogLevels::Warning, "Download probably interrupted");
            mStatus = kInterrupted;
            break;
        }
    }
    // The loop can also end because the client has nothing more to read; its result then tells a
    // whole body from a broken one.
    if (mStatus == kRunning) {
        if (mHttpClient.mResult == HttpClient::kResultStopped) {
            Pause();
        } else if (mHttpClient.mResult == HttpClient::kResultInterrupted) {
            CLOG(LogChannels::kDownload, LogLevels::Warning, "Download in progress, connection interrupted");
            mStatus = kInterrupted;
        } else if (mHttpClient.mResult != HttpClient::kResultComplete) {
            CLOG(LogChannels::kDownload, LogLevels::Warning, "Download in progress, error (size: " << mSize << ")");
            FailOrInterrupt();
        }
    }
    CLOG(LogChannels::kDownload, LogLevels::Info, "Download done" << CLOG_VAR(mStatus) << CLOG_VAR(mProgress) << CLOG_VAR(mSize));
}

// Turns the verification result into the next step: pause, go on with the list, or end with the
// result as status. In a list of three, index 1 moves on to 2, and index 2 becomes -1 with
// kComplete.
void BackgroundDownloader::FinishTransfer(const DownloadRequest& inMsg, const fs::path& inPath, std::int64_t inElapsedMs)
{
    CLOG(LogChannels::kDownload, LogLevels::Notice, "Download complete (" << inPath << ") " << inElapsedMs << " ms");
    const int index = mCurrentIndex;
    const int result = VerifyDownload(inMsg, inPath, index);
    if (result == kPaused) {
        Pause(); // the file stays as it is; the next start verifies it again
        return;
    }
    if (result == kComplete && index != -1) {
        if (index < static_cast<int>(mRequests.size()) - 1) {
            mStatus = kRunning;
            ++mCurrentIndex;
        } else {
            // The index goes first, so that kComplete is not set while the list still seems to be
            // at its last file.
            mCurrentIndex = -1;
            mStatus = kComplete;
        }
        return;
    }
    // A file that failed must go, or the next start would take its size as a position to resume
    // from.
    if (result == kFailed && fs::exists(inPath)) {
        CLOG(LogChannels::kDownload, LogLevels::Notice, "Download failed, remove file " << inPath);
        RemoveFileOrThrow(LogChannels::kDownload, inPath);
    }
    mStatus = result; // last: whoever sees it finds the file already gone
}

// Returns kComplete, kFailed or kPaused. A size mismatch does not end the checks, so the log can
// show a wrong size and wrong digests together.
int BackgroundDownloader::VerifyDownload(const DownloadRequest& inMsg, const fs::path& inPath, int inIndex)
{
    int result = kComplete;
    if (mTotalLenght <= 0) {
        CLOG(LogChannels::kDownload, LogLevels::Error,
             "Invalid expected size for " << inMsg.mDestination << " (" << mTotalLenght << ")");
    } else {
        mSize = static_cast<std::int64_t>(FileSizeOrZero(inPath));
        if (mSize != mTotalLenght) {
            CLOG(LogChannels::kDownload, LogLevels::Error, "The size of " << inPath.string() << " is " << mSize << " while "
                                                            << mTotalLenght << " is expected");
            result = kFailed;
        }
    }
    // The signed size is checked as the digests are, not only the server's length.
    const auto size = static_cast<std::int64_t>(FileSizeOrZero(inPath));
    if (inMsg.mSigned && size != inMsg.mExpectedSize) {
        CLOG(LogChannels::kDownload, LogLevels::Error, "The size of " << inPath.string() << " is " << size << " while the signed "
                                                        << inMsg.mExpectedSize << " is expected");
        result = kFailed;
    }
    mComputedChecksum.clear();
    // A list keeps one checksum for each file, and mComputedChecksum then stays empty; a single
    // download uses mComputedChecksum itself.
    std::string* slot = &mComputedChecksum;
    if (inIndex != -1) {
        slot = &mComputedChecksums[static_cast<std::size_t>(inIndex)];
        slot->clear();
    }
    if (inMsg.mExpectedChecksum.empty() && inMsg.mExpectedSha256.empty()) {
        CLOG(LogChannels::kDownload, LogLevels::Warning, "No expected checksum for " << inPath.string() << ". Can't verify download.");
        return result;
    }
    const Checksums checksums = ChecksumsOf(inPath, !inMsg.mExpectedSha256.empty());
    const std::string& checksum = checksums.md5;
    // An empty checksum after a stop means that hashing was cut short. Without this return it
    // would count as a mismatch and the file would be removed.
    if (checksum.empty() && StopAsked()) {
        return kPaused;
    }
    *slot = checksum;
    if (!inMsg.mExpectedChecksum.empty() && checksum != inMsg.mExpectedChecksum) {
        CLOG(LogChannels::kDownload, LogLevels::Error, "Bad checksum for " << inPath.string() << CLOG_VAR(checksum)
                                                             << CLOG_VAR(inMsg.mExpectedChecksum));
        result = kFailed;
    }
    if (!inMsg.mExpectedSha256.empty() && checksums.sha256 != inMsg.mExpectedSha256) {
        CLOG(LogChannels::kDownload, LogLevels::Error, "Bad SHA-256 for " << inPath.string() << CLOG_VAR(checksums.sha256)
                                                            << CLOG_VAR(inMsg.mExpectedSha256));
        result = kFailed;
    }
    return result;
}

// The streamed digests when the body covered the file exactly, else the file's.
Checksums BackgroundDownloader::ChecksumsOf(const fs::path& inPath, bool inWithSha256)
{
    boost::system::error_code error;
    Checksums streamed;
    // The error code overload answers false instead of throwing when the path cannot be examined.
    if (fs::is_regular_file(inPath, error)) {
        streamed = mStreamed.Finish(static_cast<std::int64_t>(FileSizeOrZero(inPath)));
    }
    mStreamedChecksum = streamed.md5;
    // The streamed result is used only if it holds every digest asked for; otherwise the file is
    // read from disk, which a stop can cut short.
    if (!streamed.md5.empty() && (!inWithSha256 || !streamed.sha256.empty())) {
        return streamed;
    }
    if (inWithSha256) {
        return ComputeFileChecksums(inPath, mHttpClient.mStopCheck);
    }
    return Checksums{ComputeFileChecksum(inPath, mHttpClient.mStopCheck), ""};
}

// Ends the transfer as asked; the caller's next start may resume it.
void BackgroundDownloader::Pause()
{
    // Takes back the stop request now that it is being obeyed; kPaused is what ends RunTask's
    // loop.
    mKeepRunning = 1;
    CLOG(LogChannels::kDownload, LogLevels::Warning, "Download paused (progress: " << mProgress << ", size: " << mSize << ")");
    mStatus = kPaused;
}

// Up to kResumeOverlap bytes, a resume would start at 0 anyway, so nothing worth keeping is lost
// and the download counts as failed. With more, it counts as interrupted.
void BackgroundDownloader::FailOrInterrupt()
{
    mStatus = mSize <= kResumeOverlap ? kFailed : kInterrupted;
}

} // namespace Corvane::UpdateManager
