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
// the caller keeps each one alive until PopFinished has handed it back, or
// until the thread has ended.
class InstallThread : public CSingleton<InstallThread>
{
public:
    static constexpr std::size_t kRingSlots = 129;

    // Starts the worker; throws std::system_error when no thread can be started.
    InstallThread();
    // Stops the worker as Stop does.
    ~InstallThread() override;

    InstallThread(const InstallThread&) = delete;
    InstallThread& operator=(const InstallThread&) = delete;

    // Called by the manager's thread only; false for a null pointer or a full queue.
    bool Push(Installer* inInstaller);
    // The oldest finished installer; null when none is waiting. Called by
    // the manager's thread only.
    Installer* PopFinished();
    // Ends the worker, waiting for a running install; installers still queued
    // are not run. The finished ones can still be taken. The owner's thread only.
    void Stop();

    // Whether an installer is with the thread: pushed, and its command not
    // yet finished. Any thread, at any time, also while no instance exists.
    static bool HoldsInstaller() { return sHeld.load() > 0; }

private:
    void WorkerLoop();
    static void RunCommand(Installer& ioInstaller);

    // Installers pushed and not finished: counted up by the manager's thread
    // in Push, down by the worker when a command has run and by the owner's
    // thread for those Stop leaves unrun.
    static inline std::atomic<int> sHeld{0};

    std::atomic<bool> mStop{false}; // written by the owner's thread, under mWakeMutex
    // Wakes the idle worker at once when it is told to stop.
    std::mutex mWakeMutex;
    std::condition_variable mWake;
    SpscRing<Installer*, kRingSlots> mCommands;
    SpscRing<Installer*, kRingSlots> mFinished;
    std::thread mWorker;
};

} // namespace Corvane::UpdateManager
