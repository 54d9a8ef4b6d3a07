#include "tests/unit/gui/FontRecorder.h"

namespace TestSupport {

FontRecorder::FontRecorder(const juce::Image& inImage)
    : juce::LowLevelGraphicsSoftwareRenderer(inImage)
{
}

void FontRecorder::drawGlyph(int glyphNumber, const juce::AffineTransform& transform)
{
    mGlyphFonts.push_back(getFont());
    juce::LowLevelGraphicsSoftwareRenderer::drawGlyph(glyphNumber, transform);
}

} // namespace TestSupport
