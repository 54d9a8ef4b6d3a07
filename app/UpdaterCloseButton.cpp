/*
 * Paints the close button as the given shape, scaled to fit a centred square whose size follows
 * the button's shorter side, in one of two colours picked by hover.
 */
#include "app/UpdaterCloseButton.h"

namespace Corvane::Updater {

namespace {

constexpr juce::uint32 kHoveredColour = 0xff5f5f5f;
constexpr juce::uint32 kRestingColour = 0xff000000;
constexpr float kRestingScale = 0.715f;
constexpr float kPressedScale = 0.66f;

} // namespace

UpdaterCloseButton::UpdaterCloseButton(const juce::String& inName, const juce::Path& inShape)
    : juce::Button(inName)
    , mShape(inShape)
{
}

void UpdaterCloseButton::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    g.setColour(juce::Colour(shouldDrawButtonAsHighlighted ? kHoveredColour : kRestingColour));

    const float width = (float) getWidth();
    const float height = (float) getHeight();
    // Half the shorter side, which the scales then shrink: a 40 by 30 button gives 15, so a square
    // of 10.725 at rest and 9.9 while pressed.
    const float halfSide = juce::jmin(width / 2.0f, height / 2.0f);
    const float side = halfSide * (shouldDrawButtonAsDown ? kPressedScale : kRestingScale);
    const juce::Rectangle<float> square(width / 2.0f - side / 2.0f, height / 2.0f - side / 2.0f, side, side);

    g.fillPath(mShape, mShape.getTransformToScaleToFit(square, true, juce::Justification::centred));
}

} // namespace Corvane::Updater
