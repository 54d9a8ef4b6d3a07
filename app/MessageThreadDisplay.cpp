/*
 * Carries each display call over to the message thread by wrapping it in a function that Post
 * queues; the caller does not wait for it to run.
 */
#include "app/MessageThreadDisplay.h"

#include <utility>

namespace Corvane::Updater {

MessageThreadDisplay::MessageThreadDisplay(juce::Component& inOwner, UpdateDisplay& ioTarget)
    : mOwner(&inOwner), mTarget(ioTarget)
{
}

void MessageThreadDisplay::Post(std::function<void(UpdateDisplay&)> inCall) const
{
    // Captures copies and not this, so a queued call can outlive this object. The owner is tested
    // when the call runs, as it may have gone since.
    juce::MessageManager::callAsync([owner = mOwner, target = &mTarget, call = std::move(inCall)] {
        if (owner != nullptr) {
            call(*target);
        }
    });
}

void MessageThreadDisplay::ShowStatusText(const std::string& inText)
{
    // Copies the text, since the caller's string may be gone by then.
    Post([inText](UpdateDisplay& ioTarget) { ioTarget.ShowStatusText(inText); });
}

void MessageThreadDisplay::ShowProgress(double inProgress)
{
    Post([inProgress](UpdateDisplay& ioTarget) { ioTarget.ShowProgress(inProgress); });
}

void MessageThreadDisplay::ShowInstallFailed()
{
    Post([](UpdateDisplay& ioTarget) { ioTarget.ShowInstallFailed(); });
}

void MessageThreadDisplay::EndRun()
{
    Post([](UpdateDisplay& ioTarget) { ioTarget.EndRun(); });
}

void MessageThreadDisplay::YieldToInstaller()
{
    Post([](UpdateDisplay& ioTarget) { ioTarget.YieldToInstaller(); });
}

} // namespace Corvane::Updater
