#include "tests/unit/gui/GuiFixture.h"
#include "tests/unit/gui/ImageProbe.h"

namespace {

constexpr int kSize = 200;

struct CloseButtonCase {
    juce::Button::ButtonState state;
    juce::uint32 colour;
    float side; // of the square the cross fills: half the button's size times 0.715, or 0.66 pressed
    const char* picture;
};

class CloseButtonDrawingTest : public TestSupport::GuiFixture, public ::testing::WithParamInterface<CloseButtonCase> {};

TEST_P(CloseButtonDrawingTest, CrossIsCentredAndShrinksWhilePressed)
{
    const CloseButtonCase& c = GetParam();
    const std::unique_ptr<juce::Button> button(mLookAndFeel.createDocumentWindowButton(juce::DocumentWindow::closeButton));
    button->setSize(kSize, kSize);
    button->setState(c.state);

    const juce::Image image = button->createComponentSnapshot(button->getLocalBounds());
    TestSupport::SavePng(image, c.picture);

    EXPECT_EQ(image.getPixelAt(kSize / 2, kSize / 2), juce::Colour(c.colour));
    const juce::Rectangle<int> ink = TestSupport::InkBounds(image, [](juce::Colour inPixel) {
        return inPixel.getAlpha() >= 128;
    });
    EXPECT_NEAR(ink.getWidth(), c.side, 1.5) << ink.toString();
    EXPECT_NEAR(ink.getHeight(), c.side, 1.5) << ink.toString();
    EXPECT_NEAR(ink.toFloat().getCentreX(), kSize / 2, 1.0) << ink.toString();
    EXPECT_NEAR(ink.toFloat().getCentreY(), kSize / 2, 1.0) << ink.toString();
}

INSTANTIATE_TEST_SUITE_P(States, CloseButtonDrawingTest, ::testing::Values(
    CloseButtonCase{juce::Button::buttonNormal, 0xff000000, 71.5f, "close-normal"},
    CloseButtonCase{juce::Button::buttonOver, 0xff5f5f5f, 71.5f, "close-hovered"},
    CloseButtonCase{juce::Button::buttonDown, 0xff5f5f5f, 66.0f, "close-pressed"}));

} // namespace
