#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Updater {

// The title bar's close button: a flat cross that turns grey under the mouse
// and shrinks a little while pressed.
class UpdaterCloseButton : public juce::Button
{
public:
    UpdaterCloseButton(const juce::String& inName, const juce::Path& inShape);

protected:
    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Path mShape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UpdaterCloseButton)
};

} // namespace Corvane::Updater
