#pragma once

#include "common/CSingleton.h"
#include "updatemanager/src/install/SpscRing.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Corvane::UpdateManager {

class Installer;

// The one worker that runs installs and uninstalls, one at a time in arrival
// order. The installer's status is the command. Installers are not owned:
// the caller keeps each one alive until PopFinished has handed it back.
class InstallThread : public CSingleton<InstallThread>
{
public:
    static constexpr std::size_t kRingSlots = 129;

    // Starts the worker; throws std::system_error when no thread can be started.
    InstallThread();
    // Waits for a running install; installers still queued are not run.
    ~InstallThread() override;

    InstallThread(const InstallThread&) = delete;
    InstallThread& operator=(const InstallThread&) = delete;

    // Called by the manager's thread only; false for a null pointer or a full queue.
    bool Push(Installer* inInstaller);
    // The oldest finished installer; null when none is waiting.
    Installer* PopFinished();

private:
    void WorkerLoop();
    static void RunCommand(Installer& ioInstaller);

    std::atomic<bool> mStop{false}; // written by the owner's thread, under mWakeMutex
    // Wakes the idle worker at once when it is told to stop.
    std::mutex mWakeMutex;
    std::condition_variable mWake;
    SpscRing<Installer*, kRingSlots> mCommands;
    SpscRing<Installer*, kRingSlots> mFinished;
    std::thread mWorker;
};

} // namespace Corvane::UpdateManager
