#include "updatemanager/src/download/Md5Pipeline.h"

#include "platform/ThreadName.h"

#include <algorithm>
#include <cstring>

namespace Corvane::UpdateManager {

namespace {

// Large blocks keep the hand-overs rare; a few of them let the receiver run
// ahead (hashing is the slower side, so more would only raise the peak memory).
constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::size_t kBlockCount = 4;

} // namespace

Md5Pipeline::Md5Pipeline(bool inWithSha256)
    : mBlocks(kBlockCount)
    , mDigest(inWithSha256)
{
    for (std::size_t i = 1; i < kBlockCount; ++i) {
        mFree.push_back(i);
    }
}

Md5Pipeline::~Md5Pipeline()
{
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mChanged.notify_all();
    if (mWorker.joinable()) {
        mWorker.join();
    }
}

void Md5Pipeline::Reset()
{
    WaitIdle();
    mFill = 0;
    mDigest.Reset();
}

void Md5Pipeline::Update(const char* inBytes, std::size_t inLength)
{
    while (inLength > 0) {
        std::vector<char>& block = CurrentBlock();
        const std::size_t count = std::min(inLength, kBlockSize - mFill);
        std::memcpy(block.data() + mFill, inBytes, count);
        mFill += count;
        inBytes += count;
        inLength -= count;
        if (mFill == kBlockSize) {
            Submit();
        }
    }
}

std::int64_t Md5Pipeline::UpdateFrom(std::istream& ioStream, std::int64_t inLimit, const StopCheck& inStop)
{
    std::int64_t total = 0;
    while (ioStream && total < inLimit && !StopAsked(inStop)) {
        std::vector<char>& block = CurrentBlock();
        const auto wanted = std::min<std::int64_t>(inLimit - total, static_cast<std::int64_t>(kBlockSize - mFill));
        ioStream.read(block.data() + mFill, static_cast<std::streamsize>(wanted));
        const std::streamsize count = ioStream.gcount();
        if (count <= 0) {
            break;
        }
        mFill += static_cast<std::size_t>(count);
        total += count;
        if (mFill == kBlockSize) {
            Submit();
        }
    }
    return total;
}

Checksums Md5Pipeline::Finish()
{
    if (mFill > 0) {
        Submit();
    }
    WaitIdle();
    return mDigest.Finish();
}

// The block being filled; its memory is taken at its first use.
std::vector<char>& Md5Pipeline::CurrentBlock()
{
    std::vector<char>& block = mBlocks[mCurrent];
    block.resize(kBlockSize);
    return block;
}

// Hands the current block to the worker and takes a free one.
void Md5Pipeline::Submit()
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mWorker.joinable()) {
        mWorker = std::thread([this] { Run(); });
    }
    mQueued.emplace_back(mCurrent, mFill);
    mChanged.notify_all();
    mChanged.wait(lock, [this] { return !mFree.empty(); });
    mCurrent = mFree.back();
    mFree.pop_back();
    mFill = 0;
}

void Md5Pipeline::WaitIdle()
{
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [this] { return mQueued.empty() && !mBusy; });
}

void Md5Pipeline::Run()
{
    Platform::NameCurrentThread("md5");
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mChanged.wait(lock, [this] { return mStop || !mQueued.empty(); });
        if (mQueued.empty()) {
            return; // stopped, nothing left
        }
        const auto [index, length] = mQueued.front();
        mQueued.pop_front();
        mBusy = true;
        lock.unlock();
        mDigest.Update(mBlocks[index].data(), length);
        lock.lock();
        mBusy = false;
        mFree.push_back(index);
        mChanged.notify_all();
    }
}

} // namespace Corvane::UpdateManager
