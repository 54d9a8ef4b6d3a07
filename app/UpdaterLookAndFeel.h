#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Corvane::Updater {

// The updater's look: flat buttons, a flat progress bar with a two-tone
// percentage, and a title bar whose title is centred on the whole window.
// Used on the message thread only (it keeps the stripes' fill between paints).
class UpdaterLookAndFeel : public juce::LookAndFeel_V3
{
public:
    // Milliseconds from an arbitrary origin; drives the indeterminate bar's stripes.
    using MillisecondCounter = std::function<juce::uint32()>;

    UpdaterLookAndFeel();
    // For tests that need the stripes at a known moment.
    explicit UpdaterLookAndFeel(MillisecondCounter inMillisecondCounter);
    ~UpdaterLookAndFeel() override;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                    int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                    bool drawTitleTextOnLeft) override;

    juce::Button* createDocumentWindowButton(int buttonType) override;

    void drawProgressBar(juce::Graphics& g, juce::ProgressBar& progressBar, int width, int height,
                         double progress, const juce::String& textToShow) override;

private:
    void drawStripes(juce::Graphics& g, juce::Colour inColour, int inWidth, int inHeight) const;
    static void drawPercentage(juce::Graphics& g, const juce::String& inText, int inFilledWidth,
                               int inWidth, int inHeight);

    MillisecondCounter mMillisecondCounter;
    // The stripes' fill, made again only when the bar's size or colour changes.
    mutable juce::Image mStripeFill;
    mutable juce::Colour mStripeColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UpdaterLookAndFeel)
};

} // namespace Corvane::Updater
