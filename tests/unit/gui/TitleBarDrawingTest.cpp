#include "app/UpdaterCloseButton.h"
#include "app/UpdaterPanel.h"
#include "tests/unit/gui/FontRecorder.h"
#include "tests/unit/gui/GuiFixture.h"
#include "tests/unit/gui/ImageProbe.h"

namespace {

constexpr int kWindowWidth = 500;
constexpr int kTitleBarHeight = 46;
const juce::Colour kWindowBackground(0xfff7f7f7);

// A window like the updater's, never put on the desktop.
class TitleBarDrawingTest : public TestSupport::GuiFixture
{
protected:
    TitleBarDrawingTest()
    {
        mWindow.setUsingNativeTitleBar(false);
        mWindow.setTitleBarHeight(kTitleBarHeight);
        mWindow.setSize(kWindowWidth, kTitleBarHeight + 120);
    }

    // Off the desktop the window is never active, so the bar is the background nudged by 0.02.
    const juce::Colour mBarColour = kWindowBackground.contrasting(0.02f);
    juce::DocumentWindow mWindow{"Auto Update", kWindowBackground, juce::DocumentWindow::closeButton, false};
};

juce::Rectangle<int> TitleInk(const juce::Image& inImage, juce::Colour inBarColour)
{
    return TestSupport::InkBounds(inImage, [inBarColour](juce::Colour inPixel) {
        return inPixel.getBrightness() < inBarColour.getBrightness() - 0.2f;
    });
}

struct TitleSpace {
    int x;
    int width;
    bool drawTitleTextOnLeft;
};

class TitlePlacementTest : public TitleBarDrawingTest, public ::testing::WithParamInterface<TitleSpace> {};

TEST_P(TitlePlacementTest, TitleIsBoldAt0Point4OfTheBarAndCentredOnTheWholeWindow)
{
    const TitleSpace& space = GetParam();
    juce::Image image(juce::Image::ARGB, kWindowWidth, kTitleBarHeight, true);
    TestSupport::FontRecorder recorder(image);
    {
        juce::Graphics g(recorder);
        mLookAndFeel.drawDocumentWindowTitleBar(mWindow, g, kWindowWidth, kTitleBarHeight, space.x, space.width,
                                                nullptr, space.drawTitleTextOnLeft);
    }

    ASSERT_FALSE(recorder.GlyphFonts().empty());
    for (const juce::Font& font : recorder.GlyphFonts())
    {
        EXPECT_FLOAT_EQ(font.getHeight(), 18.4f);
        EXPECT_TRUE(font.isBold());
    }
    EXPECT_EQ(image.getPixelAt(0, 0), mBarColour);
    EXPECT_EQ(image.getPixelAt(kWindowWidth - 1, kTitleBarHeight - 1), mBarColour);

    const juce::Rectangle<int> ink = TitleInk(image, mBarColour);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.getCentreX(), kWindowWidth / 2, 3) << ink.toString();
    EXPECT_NEAR(ink.getCentreY(), kTitleBarHeight / 2, 3) << ink.toString();
}

INSTANTIATE_TEST_SUITE_P(Spaces, TitlePlacementTest, ::testing::Values(
    TitleSpace{0, kWindowWidth, false},
    TitleSpace{4, 420, true},
    TitleSpace{290, 200, false},
    TitleSpace{290, 200, true}));

TEST_F(TitleBarDrawingTest, WindowBuildsItsTitleBarWithTheCrossAndCentresTheTitle)
{
    mWindow.setTitleBarTextCentred(true);
    Corvane::Updater::UpdaterPanel panel("main", {}, {});
    panel.setSize(kWindowWidth, 120);
    panel.mMessageLabel.setText("Downloading update...", juce::dontSendNotification);
    mWindow.setContentNonOwned(&panel, true);

    juce::Button* closeButton = mWindow.getCloseButton();
    ASSERT_NE(closeButton, nullptr);
    EXPECT_NE(dynamic_cast<Corvane::Updater::UpdaterCloseButton*>(closeButton), nullptr);
    EXPECT_EQ(closeButton->getName(), "close");

    const juce::Image image = mWindow.createComponentSnapshot(mWindow.getLocalBounds());
    TestSupport::SavePng(image, "window");

    // The close button sits at the right of the bar; leave it out of the title's ink.
    const juce::Image titleArea = image.getClippedImage({0, 0, closeButton->getX(), kTitleBarHeight});
    const juce::Rectangle<int> ink = TitleInk(titleArea, mBarColour);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.getCentreX(), kWindowWidth / 2, 3) << ink.toString();

    mWindow.clearContentComponent();
}

TEST_F(TitleBarDrawingTest, OnlyTheCloseButtonIsTheUpdatersOwn)
{
    const std::unique_ptr<juce::Button> close(mLookAndFeel.createDocumentWindowButton(juce::DocumentWindow::closeButton));
    ASSERT_NE(dynamic_cast<Corvane::Updater::UpdaterCloseButton*>(close.get()), nullptr);
    EXPECT_EQ(close->getName(), "close");

    const std::unique_ptr<juce::Button> minimise(
        mLookAndFeel.createDocumentWindowButton(juce::DocumentWindow::minimiseButton));
    ASSERT_NE(minimise, nullptr);
    EXPECT_EQ(dynamic_cast<Corvane::Updater::UpdaterCloseButton*>(minimise.get()), nullptr);
}

} // namespace
