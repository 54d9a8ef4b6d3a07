#include "tests/support/TestPaths.h"
#include "tests/unit/gui/ImageProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace TestSupport {

namespace {

// JUCE's blending rounds each channel on its own; a few steps of slack cover it.
constexpr int kChannelTolerance = 3;

int Channel(juce::Colour inColour, int inIndex)
{
    switch (inIndex)
    {
    case 0: return inColour.getRed();
    case 1: return inColour.getGreen();
    case 2: return inColour.getBlue();
    default: return inColour.getAlpha();
    }
}

} // namespace

std::optional<double> BlendFraction(juce::Colour inPixel, juce::Colour inFrom, juce::Colour inTo)
{
    // The channel with the widest span gives the fraction; the others must agree with it.
    int widest = 0;
    for (int i = 1; i < 4; ++i)
        if (std::abs(Channel(inTo, i) - Channel(inFrom, i)) > std::abs(Channel(inTo, widest) - Channel(inFrom, widest)))
            widest = i;
    const int span = Channel(inTo, widest) - Channel(inFrom, widest);
    const double fraction = span == 0 ? 0.0 : double(Channel(inPixel, widest) - Channel(inFrom, widest)) / span;
    if (fraction < -0.02 || fraction > 1.02)
        return std::nullopt;

    for (int i = 0; i < 4; ++i)
    {
        const double expected = Channel(inFrom, i) + fraction * (Channel(inTo, i) - Channel(inFrom, i));
        if (std::abs(expected - Channel(inPixel, i)) > kChannelTolerance)
            return std::nullopt;
    }
    return juce::jlimit(0.0, 1.0, fraction);
}

bool NearlyEqual(juce::Colour inLeft, juce::Colour inRight)
{
    for (int i = 0; i < 4; ++i)
        if (std::abs(Channel(inLeft, i) - Channel(inRight, i)) > kChannelTolerance)
            return false;
    return true;
}

TwoToneResult MeasureTwoTone(const juce::Image& inImage, juce::Rectangle<int> inArea,
                             juce::Colour inFrom, juce::Colour inTo)
{
    TwoToneResult result;
    for (int y = inArea.getY(); y < inArea.getBottom(); ++y)
        for (int x = inArea.getX(); x < inArea.getRight(); ++x)
        {
            const std::optional<double> fraction = BlendFraction(inImage.getPixelAt(x, y), inFrom, inTo);
            if (!fraction)
                result.onlyTheTwoColours = false;
            else
                result.strongestFraction = std::max(result.strongestFraction, *fraction);
        }
    return result;
}

juce::Rectangle<int> InkBounds(const juce::Image& inImage, const std::function<bool(juce::Colour)>& inIsInk)
{
    juce::Rectangle<int> bounds;
    for (int y = 0; y < inImage.getHeight(); ++y)
        for (int x = 0; x < inImage.getWidth(); ++x)
            if (inIsInk(inImage.getPixelAt(x, y)))
            {
                const juce::Rectangle<int> pixel(x, y, 1, 1);
                bounds = bounds.isEmpty() ? pixel : bounds.getUnion(pixel);
            }
    return bounds;
}

void SavePng(const juce::Image& inImage, const juce::String& inName)
{
    const juce::File folder(TestPaths::TestImagesDir());
    folder.createDirectory();
    const juce::File file = folder.getChildFile(inName + ".png");
    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(inImage, stream))
        ADD_FAILURE() << "could not write " << file.getFullPathName();
}

} // namespace TestSupport
