#pragma once

#include "app/UpdateDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace Corvane::Updater {

// An UpdateDisplay for the engine's thread: each call is posted to the JUCE
// message thread, in order, and reaches the target there while its owning
// component lives; calls after the message loop has ended are dropped.
//
// Threading: the calls may come from any thread; the target is called on the
// message thread only. Constructed on the message thread.
class MessageThreadDisplay : public UpdateDisplay
{
public:
    // The target belongs to inOwner (usually is it) and goes with it.
    MessageThreadDisplay(juce::Component& inOwner, UpdateDisplay& ioTarget);

    void ShowStatusText(const std::string& inText) override;
    void ShowProgress(double inProgress) override;
    void ShowInstallFailed() override;
    void EndRun() override;
    void YieldToInstaller() override;

private:
    void Post(std::function<void(UpdateDisplay&)> inCall) const;

    const juce::Component::SafePointer<juce::Component> mOwner;
    UpdateDisplay& mTarget;
};

} // namespace Corvane::Updater
