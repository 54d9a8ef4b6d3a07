/*
 * Draws the buttons, title bar and progress bar when JUCE's components call these overrides during
 * painting, and supplies the close button's cross. A progress from 0 to 1 goes through a solid
 * fill and then the percentage, while a value outside that range goes to moving stripes. The
 * stripes' position comes from the millisecond counter given at construction, so a repaint needs
 * no stored animation step. The one state kept between paints is the stripes' fill image with its
 * colour.
 */
#include "app/UpdaterLookAndFeel.h"

#include "app/UpdaterCloseButton.h"

#include <cmath>
#include <utility>

namespace Corvane::Updater {

namespace {

constexpr juce::uint32 kProgressForeground = 0xff00bcfa;
constexpr float kHighlightBrightening = 0.4f;
constexpr float kButtonCornerSize = 4.0f;
// In the units of CrossShape's 1 by 1 square, so the strokes thicken and thin with the button.
constexpr float kCrossThickness = 0.168f;
constexpr int kTitleIconX = 25;

juce::Font BoldSansSerif(float inHeight)
{
    // Font clamps the height to the range JUCE can render.
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), "Bold", inHeight);
}

juce::Path CrossShape()
{
    // The unit size is arbitrary, since the close button scales the path to its own square when it
    // paints.
    juce::Path cross;
    cross.addLineSegment(juce::Line<float>(0.0f, 0.0f, 1.0f, 1.0f), kCrossThickness);
    cross.addLineSegment(juce::Line<float>(1.0f, 0.0f, 0.0f, 1.0f), kCrossThickness);
    return cross;
}

juce::Colour TitleTextColour(juce::DocumentWindow& inWindow, const juce::LookAndFeel& inLookAndFeel,
                             juce::Colour inBackground, bool inActive)
{
    // An explicitly set colour wins, and findColour looks it up again through the window.
    // Otherwise the text is derived from the background, with less contrast when the window is
    // inactive.
    if (inWindow.isColourSpecified(juce::DocumentWindow::textColourId)
        || inLookAndFeel.isColourSpecified(juce::DocumentWindow::textColourId))
        return inWindow.findColour(juce::DocumentWindow::textColourId);
    return inBackground.contrasting(inActive ? 0.7f : 0.4f);
}

} // namespace

UpdaterLookAndFeel::UpdaterLookAndFeel()
    : UpdaterLookAndFeel([] { return juce::Time::getMillisecondCounter(); })
{
}

UpdaterLookAndFeel::UpdaterLookAndFeel(MillisecondCounter inMillisecondCounter)
    : mMillisecondCounter(std::move(inMillisecondCounter))
{
    // Set here as the default that drawProgressBar finds; a bar with a foreground colour of its
    // own still overrides it.
    setColour(juce::ProgressBar::foregroundColourId, juce::Colour(kProgressForeground));
}

UpdaterLookAndFeel::~UpdaterLookAndFeel() = default;

void UpdaterLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                              const juce::Colour& backgroundColour,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const juce::Colour colour = shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown
                                    ? backgroundColour.brighter(kHighlightBrightening)
                                    : backgroundColour;
    // One pixel less than the button, and drawn from 0.5, so the shape stays half a pixel inside
    // each edge: a 110 by 30 button is filled from 0.5 to 109.5 across and 0.5 to 29.5 down.
    const float width = (float) button.getWidth() - 1.0f;
    const float height = (float) button.getHeight() - 1.0f;
    if (width <= 0.0f || height <= 0.0f)
        return;

    // Edges that touch a neighbouring button stay square so the pair reads as one.
    const bool flatOnLeft = button.isConnectedOnLeft();
    const bool flatOnRight = button.isConnectedOnRight();
    const bool flatOnTop = button.isConnectedOnTop();
    const bool flatOnBottom = button.isConnectedOnBottom();

    // A corner is rounded only if neither of its two edges is connected, so a neighbour on the
    // right squares both right corners and leaves the left ones round.
    juce::Path outline;
    outline.addRoundedRectangle(0.5f, 0.5f, width, height, kButtonCornerSize, kButtonCornerSize,
                                !(flatOnLeft || flatOnTop), !(flatOnRight || flatOnTop),
                                !(flatOnLeft || flatOnBottom), !(flatOnRight || flatOnBottom));
    g.setColour(colour);
    g.fillPath(outline);
}

void UpdaterLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                    int /*titleSpaceX*/, int titleSpaceW, const juce::Image* icon,
                                                    bool /*drawTitleTextOnLeft*/)
{
    const bool active = window.isActiveWindow();
    const juce::Colour background = window.getBackgroundColour();
    g.setColour(background.contrasting(active ? 0.05f : 0.02f));
    g.fillRect(0, 0, w, h);

    // The title scales with the bar: a height of 46 gives a font height of 18.4, which the icon
    // below truncates to 18.
    const juce::Font font = BoldSansSerif((float) h * 0.4f);
    g.setFont(font);
    int textWidth = (int) std::ceil(font.getStringWidthFloat(window.getName()));

    if (icon != nullptr)
    {
        const int iconHeight = (int) font.getHeight();
        // Multiplying before dividing keeps the aspect ratio in integer arithmetic; the 4 is extra
        // room around the icon. A 32 by 32 icon at height 18 gets 32 * 18 / 32 + 4 = 22.
        const int iconWidth = icon->getWidth() * iconHeight / icon->getHeight() + 4;
        // Icon and text are limited together, then the icon's share is taken off again. With 400
        // pixels of space, a 390 pixel text and a 22 pixel icon are cut to 400, which leaves 378
        // for the text.
        textWidth = juce::jmin(textWidth + iconWidth, titleSpaceW);
        g.setOpacity(active ? 1.0f : 0.6f);
        g.drawImageWithin(*icon, kTitleIconX, (h - iconHeight) / 2, iconWidth, iconHeight,
                          juce::RectanglePlacement::centred, false);
        textWidth -= iconWidth;
    }
    else
    {
        textWidth = juce::jmin(textWidth, titleSpaceW);
    }

    g.setColour(TitleTextColour(window, *this, background, active));
    // Centred on the whole window, whichever buttons share the title bar.
    g.drawText(window.getName(), (window.getWidth() - textWidth) / 2, 0, textWidth, h,
               juce::Justification::centredLeft, true);
}

juce::Button* UpdaterLookAndFeel::createDocumentWindowButton(int buttonType)
{
    // The window takes ownership of the returned button, hence the plain new. Other button types
    // keep the stock V3 drawing.
    if (buttonType == juce::DocumentWindow::closeButton)
        return new UpdaterCloseButton("close", CrossShape());
    return juce::LookAndFeel_V3::createDocumentWindowButton(buttonType);
}

void UpdaterLookAndFeel::drawProgressBar(juce::Graphics& g, juce::ProgressBar& progressBar, int width, int height,
                                         double progress, const juce::String& textToShow)
{
    const juce::Colour background = progressBar.findColour(juce::ProgressBar::backgroundColourId);
    const juce::Colour foreground = progressBar.findColour(juce::ProgressBar::foregroundColourId);
    g.fillAll(background);
    // A collapsed bar has nothing to show, and its stripe width would be zero.
    if (width <= 0 || height <= 0)
        return;

    // Outside 0 to 1 the progress is unknown, so the stripes are drawn alone and the text is left
    // out.
    if (progress < 0.0 || progress > 1.0)
    {
        drawStripes(g, foreground, width, height);
        return;
    }

    // Truncated, so the bar looks full only at 1.0: at a width of 450, 0.5 fills 225 pixels and
    // 0.999 fills 449.
    const int filledWidth = (int) (width * progress);
    g.setColour(foreground);
    g.fillRect(0, 0, filledWidth, height);
    if (textToShow.isNotEmpty())
        drawPercentage(g, textToShow, filledWidth, width, height);
}

void UpdaterLookAndFeel::drawStripes(juce::Graphics& g, juce::Colour inColour, int inWidth, int inHeight) const
{
    // The stripes move one pixel left every 15 ms as the bar repaints.
    const int stripeWidth = inHeight * 2;
    // The remainder makes the motion loop without a jump, after one full period. A bar 40 high has
    // a period of 80 pixels, or 1200 ms; at 3000 ms the offset is 200 % 80 = 40. The caller has
    // already turned away a height of zero, which would make this divide by zero.
    const int offset = (int) ((mMillisecondCounter() / 15) % (juce::uint32) stripeWidth);

    juce::Path stripes;
    const float s = (float) stripeWidth;
    const float h = (float) inHeight;
    // Each stripe is half a period wide and its bottom edge lies half a period left of its top.
    // The loop therefore runs past the right edge, so that stripes whose top starts outside the
    // bar still fill its lower right corner.
    for (float x = (float) -offset; x < (float) (inWidth + stripeWidth); x += s)
        stripes.addQuadrilateral(x, 0.0f, x + s * 0.5f, 0.0f, x, h, x - s * 0.5f, h);

    // The fill image is kept while the bar keeps its size and colour.
    if (mStripeFill.getWidth() != inWidth || mStripeFill.getHeight() != inHeight || mStripeColour != inColour)
    {
        // Left uncleared on creation because the next line overwrites every pixel. A default image
        // is 0 by 0, so the first paint always gets here.
        mStripeFill = juce::Image(juce::Image::ARGB, inWidth, inHeight, false);
        mStripeFill.clear(mStripeFill.getBounds(), inColour);
        mStripeColour = inColour;
    }
    g.setTiledImageFill(mStripeFill, 0, 0, 1.0f);
    g.fillPath(stripes);
}

void UpdaterLookAndFeel::drawPercentage(juce::Graphics& g, const juce::String& inText, int inFilledWidth,
                                        int inWidth, int inHeight)
{
    // Two passes, each clipped to one side of the fill's edge, so the text
    // reads black on the background and white on the fill.
    g.setFont(BoldSansSerif((float) inHeight * 0.45f));
    const juce::Rectangle<int> filled(0, 0, inFilledWidth, inHeight);
    const juce::Rectangle<int> unfilled(inFilledWidth, 0, inWidth - inFilledWidth, inHeight);
    // Each pass pairs the area it leaves out with the text colour for the other side. At 225 of
    // 450 pixels, the first draws black from 225 on and the second white up to 225.
    const std::pair<juce::Rectangle<int>, juce::Colour> passes[] = {
        {filled, juce::Colours::black},
        {unfilled, juce::Colours::white},
    };
    for (const auto& [excluded, colour] : passes)
    {
        // Restores the full clip after each pass; without it the second pass would have both sides
        // excluded and draw nothing.
        juce::Graphics::ScopedSaveState state(g);
        g.excludeClipRegion(excluded);
        g.setColour(colour);
        // Both passes use the whole bar's bounds, so the two halves of a glyph cut by the edge
        // line up.
        g.drawText(inText, 0, 0, inWidth, inHeight, juce::Justification::centred, false);
    }
}

} // namespace Corvane::Updater
