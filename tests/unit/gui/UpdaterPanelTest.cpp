#include "app/UpdaterPanel.h"
#include "tests/unit/gui/GuiFixture.h"
#include "tests/unit/gui/ImageProbe.h"

using Corvane::Updater::UpdaterPanel;

namespace {

const juce::Colour kButtonColour(0xff47464d);

class UpdaterPanelTest : public TestSupport::GuiFixture
{
protected:
    int mLaunchCalls = 0;
    int mQuitCalls = 0;
    UpdaterPanel mPanel{"main", [this] { ++mLaunchCalls; }, [this] { ++mQuitCalls; }};
};

TEST_F(UpdaterPanelTest, StartsWithAnEmptyCentredTextAndTheBarButTheButtonsHidden)
{
    EXPECT_EQ(mPanel.getName(), "main");
    EXPECT_EQ(mPanel.mProgress, 0.0);
    EXPECT_EQ(mPanel.mMessageLabel.getName(), "message");
    EXPECT_TRUE(mPanel.mMessageLabel.getText().isEmpty());
    EXPECT_EQ(mPanel.mMessageLabel.getJustificationType(), juce::Justification(juce::Justification::centred));

    EXPECT_TRUE(mPanel.mMessageLabel.isVisible());
    EXPECT_TRUE(mPanel.mProgressBar.isVisible());
    EXPECT_FALSE(mPanel.mLaunchInstallerButton.isVisible());
    EXPECT_FALSE(mPanel.mQuitButton.isVisible());
    for (juce::Component* child : {(juce::Component*) &mPanel.mMessageLabel, (juce::Component*) &mPanel.mProgressBar,
                                   (juce::Component*) &mPanel.mLaunchInstallerButton, (juce::Component*) &mPanel.mQuitButton})
        EXPECT_EQ(child->getParentComponent(), &mPanel);

    EXPECT_EQ(mPanel.mLaunchInstallerButton.getButtonText(), "Launch Installer");
    EXPECT_EQ(mPanel.mQuitButton.getButtonText(), "Quit");
    for (const juce::TextButton* button : {&mPanel.mLaunchInstallerButton, &mPanel.mQuitButton})
    {
        EXPECT_EQ(button->findColour(juce::TextButton::buttonColourId), kButtonColour);
        EXPECT_EQ(button->findColour(juce::TextButton::textColourOffId), juce::Colours::white);
        EXPECT_EQ(button->findColour(juce::TextButton::textColourOnId), juce::Colours::white);
    }
}

struct LayoutCase {
    int width;
    int height;
    juce::Rectangle<int> label;
    juce::Rectangle<int> bar;
    juce::Rectangle<int> launchInstaller;
    juce::Rectangle<int> quit;
};

class PanelLayoutTest : public UpdaterPanelTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(PanelLayoutTest, PlacesTheChildrenForItsSize)
{
    const LayoutCase& c = GetParam();
    mPanel.setSize(c.width, c.height);

    EXPECT_EQ(mPanel.mMessageLabel.getBounds(), c.label);
    EXPECT_EQ(mPanel.mProgressBar.getBounds(), c.bar);
    EXPECT_EQ(mPanel.mLaunchInstallerButton.getBounds(), c.launchInstaller);
    EXPECT_EQ(mPanel.mQuitButton.getBounds(), c.quit);
    EXPECT_FLOAT_EQ(mPanel.mMessageLabel.getFont().getHeight(), 20.0f);
    EXPECT_EQ(mPanel.mMessageLabel.getFont().getStyleFlags(), juce::Font::plain);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PanelLayoutTest, ::testing::Values(
    // The updater's window.
    LayoutCase{500, 120, {0, 0, 500, 60}, {25, 55, 450, 40}, {70, 65, 110, 30}, {320, 65, 110, 30}},
    // A short panel: the bar takes half the height; halves round down.
    LayoutCase{300, 61, {0, 0, 300, 30}, {25, 6, 250, 30}, {20, 6, 110, 30}, {170, 6, 110, 30}}));

struct CallbackCase {
    const char* name;
    bool launchSet;
    bool quitSet;
};

void PrintTo(const CallbackCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

class PanelCallbackTest : public UpdaterPanelTest, public ::testing::WithParamInterface<CallbackCase> {};

// A button without a callback does nothing, and leaves the other one working.
TEST_P(PanelCallbackTest, EachButtonCallsOnlyItsOwnCallbackWhenItHasOne)
{
    const CallbackCase& c = GetParam();
    const UpdaterPanel::Callback onLaunch = [this] { ++mLaunchCalls; };
    const UpdaterPanel::Callback onQuit = [this] { ++mQuitCalls; };
    UpdaterPanel panel("main", c.launchSet ? onLaunch : UpdaterPanel::Callback{}, c.quitSet ? onQuit : nullptr);
    panel.mLaunchInstallerButton.setVisible(true);
    panel.mQuitButton.setVisible(true);
    const int launches = c.launchSet ? 1 : 0;

    panel.mLaunchInstallerButton.triggerClick();
    DispatchPendingMessages();
    EXPECT_EQ(mLaunchCalls, launches);
    EXPECT_EQ(mQuitCalls, 0);

    panel.mQuitButton.triggerClick();
    DispatchPendingMessages();
    EXPECT_EQ(mLaunchCalls, launches);
    EXPECT_EQ(mQuitCalls, c.quitSet ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Callbacks, PanelCallbackTest, ::testing::Values(
    CallbackCase{"Both", true, true},
    CallbackCase{"NoQuit", true, false},
    CallbackCase{"NoLaunch", false, true},
    CallbackCase{"Neither", false, false}));

struct ButtonStateCase {
    juce::Button::ButtonState state;
    juce::uint32 colour;
};

class PanelButtonTest : public UpdaterPanelTest, public ::testing::WithParamInterface<ButtonStateCase> {};

TEST_P(PanelButtonTest, HoveredOrPressedButtonIsBrightenedAndItsTextStaysWhite)
{
    const ButtonStateCase& c = GetParam();
    mPanel.setSize(500, 120);
    mPanel.mProgressBar.setVisible(false);
    mPanel.mLaunchInstallerButton.setVisible(true);
    mPanel.mQuitButton.setVisible(true);
    mPanel.mQuitButton.setState(c.state);

    const juce::Image image = mPanel.mQuitButton.createComponentSnapshot(mPanel.mQuitButton.getLocalBounds());
    const juce::Colour colour(c.colour);
    // Left of the text and clear of the rounded corners.
    EXPECT_EQ(image.getPixelAt(3, 15), colour);
    const auto text = TestSupport::MeasureTwoTone(image, {2, 2, 106, 26}, colour, juce::Colours::white);
    EXPECT_TRUE(text.onlyTheTwoColours);
    EXPECT_GT(text.strongestFraction, 0.95);

    if (c.state == juce::Button::buttonOver)
    {
        juce::Image picture(juce::Image::RGB, 500, 120, false);
        juce::Graphics g(picture);
        g.fillAll(juce::Colour(0xfff7f7f7));
        mPanel.mMessageLabel.setText("Install failed.", juce::dontSendNotification);
        mPanel.paintEntireComponent(g, false);
        TestSupport::SavePng(picture, "panel-install-failed-quit-hovered");
    }
}

INSTANTIATE_TEST_SUITE_P(States, PanelButtonTest, ::testing::Values(
    ButtonStateCase{juce::Button::buttonNormal, 0xff47464d},
    // Each channel c becomes 255 - (255 - c) / 1.4, truncated.
    ButtonStateCase{juce::Button::buttonOver, 0xff7b7a7f},
    ButtonStateCase{juce::Button::buttonDown, 0xff7b7a7f}));

struct ConnectedCase {
    int connectedEdges;
    bool squareTopLeft;
    bool squareTopRight;
    bool squareBottomLeft;
    bool squareBottomRight;
};

class ConnectedEdgesTest : public UpdaterPanelTest, public ::testing::WithParamInterface<ConnectedCase> {};

TEST_P(ConnectedEdgesTest, CornersOnAConnectedSideAreSquare)
{
    const ConnectedCase& c = GetParam();
    juce::TextButton& button = mPanel.mQuitButton;
    button.setButtonText({});
    button.setSize(40, 20);
    button.setConnectedEdges(c.connectedEdges);
    const juce::Image image = button.createComponentSnapshot(button.getLocalBounds());

    // One pixel in from each corner is covered by a square corner, mostly missed by a 4-pixel round one.
    auto isSquare = [&image](int inX, int inY) { return image.getPixelAt(inX, inY).getAlpha() == 255; };
    EXPECT_EQ(isSquare(1, 1), c.squareTopLeft);
    EXPECT_EQ(isSquare(38, 1), c.squareTopRight);
    EXPECT_EQ(isSquare(1, 18), c.squareBottomLeft);
    EXPECT_EQ(isSquare(38, 18), c.squareBottomRight);
}

INSTANTIATE_TEST_SUITE_P(Edges, ConnectedEdgesTest, ::testing::Values(
    ConnectedCase{0, false, false, false, false},
    ConnectedCase{juce::Button::ConnectedOnLeft, true, false, true, false},
    ConnectedCase{juce::Button::ConnectedOnRight, false, true, false, true},
    ConnectedCase{juce::Button::ConnectedOnTop, true, true, false, false},
    ConnectedCase{juce::Button::ConnectedOnBottom, false, false, true, true}));

TEST_F(UpdaterPanelTest, ButtonTooSmallForAnOutlineGetsNoBackground)
{
    juce::TextButton& button = mPanel.mQuitButton;
    button.setSize(1, 30);
    juce::Image image(juce::Image::ARGB, 1, 30, true);
    juce::Graphics g(image);
    mLookAndFeel.drawButtonBackground(g, button, kButtonColour, true, false);
    EXPECT_TRUE(TestSupport::InkBounds(image, [](juce::Colour inPixel) { return inPixel.getAlpha() > 0; }).isEmpty());
}

struct ProgressCase {
    const char* name;
    double shown;
    double next;
    double taken; // what the bar reads afterwards
};

void PrintTo(const ProgressCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

class PanelProgressTest : public UpdaterPanelTest, public ::testing::WithParamInterface<ProgressCase> {};

// A 450-pixel bar: the progress goes to it only when a pixel, the
// percentage or the kind of bar changes.
TEST_P(PanelProgressTest, TakesOnlyVisibleChanges)
{
    mPanel.setSize(500, 120);
    ASSERT_EQ(mPanel.mProgressBar.getWidth(), 450);
    mPanel.mProgress = GetParam().shown;
    mPanel.SetProgress(GetParam().next);
    EXPECT_EQ(mPanel.mProgress, GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelProgressTest, ::testing::Values(
    ProgressCase{"SamePixelAndPercent", 0.5001, 0.5011, 0.5001},
    ProgressCase{"NextPixel", 0.5001, 0.5025, 0.5025},
    ProgressCase{"NextPercentOnTheSamePixel", 0.0144, 0.0150, 0.0150},
    ProgressCase{"Complete", 0.999, 1.0, 1.0},
    ProgressCase{"FractionToStripes", 0.3, -1.0, -1.0},
    ProgressCase{"StripesToZero", -1.0, 0.0, 0.0},
    ProgressCase{"StripesStayStripes", -1.0, -0.5, -1.0}));

} // namespace
