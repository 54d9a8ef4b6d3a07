#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>

namespace TestSupport {

// How far a pixel lies from inFrom towards inTo (0 to 1), when it is a blend
// of just those two colours (as anti-aliased text over a fill is); empty otherwise.
std::optional<double> BlendFraction(juce::Colour inPixel, juce::Colour inFrom, juce::Colour inTo);

// Equal but for the rounding of anti-aliased edges.
bool NearlyEqual(juce::Colour inLeft, juce::Colour inRight);

// Whether every pixel of an area is a blend of two colours, and how close to
// inTo the closest one comes (1.0 when some pixel is inTo itself).
struct TwoToneResult {
    bool onlyTheTwoColours = true;
    double strongestFraction = 0.0;
};
TwoToneResult MeasureTwoTone(const juce::Image& inImage, juce::Rectangle<int> inArea,
                             juce::Colour inFrom, juce::Colour inTo);

// The smallest rectangle holding every pixel for which inIsInk holds; empty when none does.
juce::Rectangle<int> InkBounds(const juce::Image& inImage, const std::function<bool(juce::Colour)>& inIsInk);

// Saves the image as a PNG under the build folder's test-images, for a person to look at.
void SavePng(const juce::Image& inImage, const juce::String& inName);

} // namespace TestSupport
