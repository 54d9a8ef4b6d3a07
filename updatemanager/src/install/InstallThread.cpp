#include "updatemanager/src/install/InstallThread.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "platform/ThreadName.h"
#include "updatemanager/src/install/Installer.h"

#include <chrono>

namespace Corvane::UpdateManager {

namespace {

constexpr std::chrono::milliseconds kIdleSleep{500};

} // namespace

InstallThread::InstallThread() : mWorker(&InstallThread::WorkerLoop, this) {}

InstallThread::~InstallThread()
{
    Stop();
}

void InstallThread::Stop()
{
    {
        const std::lock_guard<std::mutex> lock(mWakeMutex);
        mStop = true;
    }
    mWake.notify_all();
    // The worker never destroys its own instance, so this join cannot deadlock.
    if (mWorker.joinable()) {
        mWorker.join();
    }
    Installer* unrun = nullptr;
    while (mCommands.Pop(unrun)) {
        --sHeld;
    }
}

bool InstallThread::Push(Installer* inInstaller)
{
    if (inInstaller == nullptr) {
        return false;
    }
    ++sHeld; // before the worker can take it
    if (!mCommands.Push(inInstaller)) {
        --sHeld;
        CLOG(LogChannels::kInstall, LogLevels::Error, "Installer command for " << inInstaller->mInstallerPath.string()
                                             << " failed to be pushed in the queue.");
        return false;
    }
    return true;
}

Installer* InstallThread::PopFinished()
{
    Installer* installer = nullptr;
    return mFinished.Pop(installer) ? installer : nullptr;
}

void InstallThread::WorkerLoop()
{
    Platform::NameCurrentThread("install");
    CLOG(LogChannels::kInstall, LogLevels::Info, "Start install thread");
    while (!mStop) {
        Installer* installer = nullptr;
        if (!mCommands.Pop(installer)) {
            std::unique_lock<std::mutex> lock(mWakeMutex);
            mWake.wait_for(lock, kIdleSleep, [this] { return mStop.load(); });
            continue;
        }
        installer->mErrorText.clear();
        RunCommand(*installer);
        // A full finished queue drops the report; the status still holds the outcome.
        mFinished.Push(installer);
        --sHeld;
    }
    CLOG(LogChannels::kInstall, LogLevels::Info, "Stop install thread");
}

void InstallThread::RunCommand(Installer& ioInstaller)
{
    switch (ioInstaller.Status()) {
    case ProductStatus::InstallInProgress:
        if (ioInstaller.InstallsComponents() || !ioInstaller.mComponentKind.empty()) {
            ioInstaller.RunPatchInstall(ioInstaller.mComponentKind);
        } else {
            ioInstaller.RunInstall();
        }
        break;
    case ProductStatus::UninstallInProgress:
        ioInstaller.RunUninstall();
        break;
    default:
        break;
    }
}

} // namespace Corvane::UpdateManager
