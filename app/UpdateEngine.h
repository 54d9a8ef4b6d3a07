#pragma once

#include "app/UpdateDisplay.h"
#include "app/UpdateDriver.h"
#include "Corvane/UpdateManager/UpdateManager.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace Corvane::Updater {

// Runs one product's update on a thread of its own, the engine's thread: the
// UpdateDriver's start (the resources request), its tick every
// kTickIntervalMs, the user's "Launch Installer", and in the end the manager's
// end (which joins the download task and the install thread). So the owner's
// thread, the message thread in the program, never waits on the network.
//
// Threading: the owner's thread constructs, calls Start, LaunchInstaller, End,
// the accessors, and destroys. The manager, the driver and the display calls
// belong to the engine's thread; the display, which the engine owns (it may
// outlive its owner when left running), passes its calls on to wherever it
// draws (see MessageThreadDisplay).
class UpdateEngine
{
public:
    // The outcome of the driver's start; called on the engine's thread.
    using StartedCallback = std::function<void(UpdateDriver::StartResult)>;

    UpdateEngine(std::unique_ptr<UpdateManager::UpdateManager> inManager, const UpdateManager::ProductKey& inKey,
                 std::unique_ptr<UpdateDisplay> inDisplay);
    // Ends the engine, waiting as long as it takes.
    ~UpdateEngine();
    UpdateEngine(const UpdateEngine&) = delete;
    UpdateEngine& operator=(const UpdateEngine&) = delete;

    // Starts the engine's thread: registers the product, hands the start's
    // result to inStarted, then ticks until End (or at once ends, abandoned).
    void Start(const UpdateManager::LocalProductInfo& inInfo, StartedCallback inStarted);
    // The user's "Launch Installer", run on the engine's thread before its next tick.
    void LaunchInstaller();
    // Stops the ticks and ends the manager. Waits first for the process's
    // TLS set-up to finish (the manager's end waits for it), and while the
    // install thread holds the product's installer, as long as it runs;
    // otherwise at most inLimit, then leaves the engine's thread to the end
    // of the process (stuck where no stop reaches: a connection, a TLS
    // handshake) and returns false.
    bool End(std::chrono::milliseconds inLimit);

    // The driver's outcome, readable at any time (also after End).
    const UpdateDriver& Driver() const;

private:
    struct Shared;
    // The thread's body. Nothing leaves it by an exception: one that reaches
    // it is logged and ends the update as failed.
    static void Run(const std::shared_ptr<Shared>& ioShared, const UpdateManager::LocalProductInfo& inInfo,
                    const StartedCallback& inStarted);
    // The start and the ticks; false when the start abandoned the update.
    // ioStarted is set once inStarted has the start's result.
    static bool Drive(Shared& ioShared, const UpdateManager::LocalProductInfo& inInfo,
                      const StartedCallback& inStarted, bool& ioStarted);
    static void Fail(Shared& ioShared, const std::string& inError, bool inStarted, const StartedCallback& inCallback);
    // The driver's ticks, and the user's launches between them, until stopped.
    static void TickUntilStopped(Shared& ioShared);

    // Shared with the engine's thread, which keeps it alive when left running.
    std::shared_ptr<Shared> mShared;
    std::thread mThread;
};

} // namespace Corvane::Updater
