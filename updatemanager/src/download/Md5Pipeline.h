#pragma once

#include "updatemanager/src/download/Md5Digest.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <istream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Corvane::UpdateManager {

// An MD5 (and, when asked for, a SHA-256 of the same bytes) taken on a thread
// of its own, so that a download can receive and write the next bytes while
// the last ones are hashed. Bytes are copied into
// a few large blocks; Update waits only when all of them wait to be hashed.
// Threads: one owner calls everything; the worker, started at the first full
// block, hashes the blocks in order and ends with the object.
class Md5Pipeline
{
public:
    explicit Md5Pipeline(bool inWithSha256 = false);
    ~Md5Pipeline();

    Md5Pipeline(const Md5Pipeline&) = delete;
    Md5Pipeline& operator=(const Md5Pipeline&) = delete;

    // Starts again from empty data; blocks still queued are hashed and dropped.
    void Reset();
    void Update(const char* inBytes, std::size_t inLength);
    // Adds up to inLimit bytes read from the stream; returns how many were read,
    // fewer when inStop asks (checked every block).
    std::int64_t UpdateFrom(std::istream& ioStream, std::int64_t inLimit, const StopCheck& inStop = {});
    // Waits for the queued blocks; 32 lower-case hex digits, empty when anything failed.
    std::string FinishHex() { return Finish().md5; }
    // Waits for the queued blocks; both digests, in place of FinishHex.
    Checksums Finish();

private:
    std::vector<char>& CurrentBlock();
    void Submit();
    void WaitIdle();
    void Run();

    std::vector<std::vector<char>> mBlocks;
    std::size_t mCurrent = 0; // the owner's block being filled
    std::size_t mFill = 0; // bytes in it
    std::mutex mMutex;
    std::condition_variable mChanged;
    // Guarded by mMutex: blocks waiting for the worker, as (index, length), and free blocks.
    std::deque<std::pair<std::size_t, std::size_t>> mQueued;
    std::vector<std::size_t> mFree;
    bool mBusy = false; // guarded: the worker is hashing a block
    bool mStop = false; // guarded
    // The worker's while it is busy or blocks are queued; the owner's when idle.
    Md5Digest mDigest;
    std::thread mWorker;
};

} // namespace Corvane::UpdateManager
