#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace TestSupport {

// Renders into an image like JUCE's software renderer and remembers the font
// of every glyph it draws, so tests can see which font text really used.
class FontRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit FontRecorder(const juce::Image& inImage);

    void drawGlyph(int glyphNumber, const juce::AffineTransform& transform) override;

    const std::vector<juce::Font>& GlyphFonts() const { return mGlyphFonts; }

private:
    std::vector<juce::Font> mGlyphFonts;
};

} // namespace TestSupport
