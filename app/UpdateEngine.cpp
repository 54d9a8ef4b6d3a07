#include "app/UpdateEngine.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/ExceptionText.h"
#include "common/SSLContextInitializer.h"
#include "platform/ThreadName.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

namespace Corvane::Updater {

namespace {

// How often End looks again whether the install thread took an installer.
constexpr std::chrono::milliseconds kEndPoll{10};

// The manager's end waits for the process's TLS set-up, which may still run
// after a run over plain HTTP; waiting for it also joins its thread, so that
// the process never ends with it unjoined.
void WaitForTlsSetUp()
{
    try {
        Poco::SSLContextInitializer::WaitUntilReady();
    } catch (const std::exception&) {
        // a failed set-up has ended its thread too
    }
}

} // namespace

struct UpdateEngine::Shared {
    Shared(std::unique_ptr<UpdateManager::UpdateManager> inManager, const UpdateManager::ProductKey& inKey,
           std::unique_ptr<UpdateDisplay> inDisplay)
        : display(std::move(inDisplay)), manager(std::move(inManager)), driver(*manager, inKey, *display)
    {
    }

    const std::unique_ptr<UpdateDisplay> display;
    // Ended and released by the engine's thread.
    std::unique_ptr<UpdateManager::UpdateManager> manager;
    UpdateDriver driver;
    std::atomic<bool> stop{false}; // written by the owner's thread
    std::atomic<bool> launch{false}; // set by the owner's thread, taken by the engine's
    std::mutex mutex;
    // Wakes the engine's thread for stop and launch, and the owner's for the end.
    std::condition_variable wake;
    bool ended = false; // under mutex; written by the engine's thread

    // Sets a flag the engine's thread waits on, and wakes it.
    void Raise(std::atomic<bool>& ioFlag)
    {
        ioFlag = true;
        const std::lock_guard<std::mutex> lock(mutex);
        wake.notify_all();
    }
};

UpdateEngine::UpdateEngine(std::unique_ptr<UpdateManager::UpdateManager> inManager,
                           const UpdateManager::ProductKey& inKey, std::unique_ptr<UpdateDisplay> inDisplay)
    : mShared(std::make_shared<Shared>(std::move(inManager), inKey, std::move(inDisplay)))
{
}

UpdateEngine::~UpdateEngine()
{
    if (mThread.joinable()) {
        mShared->Raise(mShared->stop);
        mThread.join();
    }
}

void UpdateEngine::Start(const UpdateManager::LocalProductInfo& inInfo, StartedCallback inStarted)
{
    mThread = std::thread(&UpdateEngine::Run, mShared, inInfo, std::move(inStarted));
}

void UpdateEngine::Run(const std::shared_ptr<Shared>& ioShared, const UpdateManager::LocalProductInfo& inInfo,
                       const StartedCallback& inStarted)
{
    Platform::NameCurrentThread("engine");
    Shared& shared = *ioShared;
    bool started = false;
    bool endManager = true;
    try {
        endManager = Drive(shared, inInfo, inStarted, started);
    } catch (const std::exception& inError) {
        Fail(shared, DescribeException(inError), started, inStarted);
    } catch (...) {
        Fail(shared, "an exception of unknown type", started, inStarted);
    }
    if (endManager) {
        // The manager ends here, off the owner's thread: it joins the download
        // task and the install thread.
        shared.driver.ReleaseManager();
        shared.manager.reset();
    }
    const std::lock_guard<std::mutex> lock(shared.mutex);
    shared.ended = true;
    shared.wake.notify_all();
}

bool UpdateEngine::Drive(Shared& ioShared, const UpdateManager::LocalProductInfo& inInfo,
                         const StartedCallback& inStarted, bool& ioStarted)
{
    const UpdateDriver::StartResult result = ioShared.driver.Start(inInfo);
    ioStarted = true;
    inStarted(result);
    if (result == UpdateDriver::StartResult::Abandoned) {
        return false;
    }
    TickUntilStopped(ioShared);
    return true;
}

void UpdateEngine::Fail(Shared& ioShared, const std::string& inError, bool inStarted,
                        const StartedCallback& inCallback)
{
    CLOG(LogChannels::kDownload, LogLevels::Error, "The update stopped on an unexpected error: " << inError);
    try {
        if (!inStarted) {
            inCallback(UpdateDriver::StartResult::Failed);
        }
        ioShared.driver.EndFailed();
    } catch (...) {
        CLOG(LogChannels::kDownload, LogLevels::Error, "The failed update could not be shown");
    }
}

void UpdateEngine::TickUntilStopped(Shared& ioShared)
{
    std::unique_lock<std::mutex> lock(ioShared.mutex);
    while (!ioShared.stop) {
        const bool woken = ioShared.wake.wait_for(lock, std::chrono::milliseconds(UpdateDriver::kTickIntervalMs),
                                                  [&] { return ioShared.stop || ioShared.launch; });
        if (ioShared.stop) {
            break;
        }
        lock.unlock();
        if (woken && ioShared.launch.exchange(false)) {
            ioShared.driver.LaunchInstaller();
        } else {
            ioShared.driver.Tick();
        }
        lock.lock();
    }
}

void UpdateEngine::LaunchInstaller()
{
    mShared->Raise(mShared->launch);
}

bool UpdateEngine::End(std::chrono::milliseconds inLimit)
{
    if (!mThread.joinable()) {
        return true;
    }
    mShared->Raise(mShared->stop);
    // Local work that always ends: it does not count against the limit.
    WaitForTlsSetUp();
    std::unique_lock<std::mutex> lock(mShared->mutex);
    const auto deadline = std::chrono::steady_clock::now() + inLimit;
    while (!mShared->ended) {
        // An installer that runs is waited for: the product must not start before it ends.
        if (!UpdateDriver::InstallerRunning() && std::chrono::steady_clock::now() >= deadline) {
            lock.unlock();
            mThread.detach(); // the process ends next, with the thread
            return false;
        }
        mShared->wake.wait_for(lock, kEndPoll);
    }
    lock.unlock();
    mThread.join();
    return true;
}

const UpdateDriver& UpdateEngine::Driver() const
{
    return mShared->driver;
}

} // namespace Corvane::Updater
