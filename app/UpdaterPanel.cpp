/*
 * Lays out the status text, progress bar and two buttons, and passes clicks on to the callbacks
 * given at construction. The bar and the buttons occupy the same lower area, so they are meant to
 * be visible in turn. Progress reaches the bar through mProgress, which the bar reads by
 * reference, and SetProgress filters what is written there.
 */
#include "app/UpdaterPanel.h"

namespace Corvane::Updater {

namespace {

constexpr juce::uint32 kButtonColour = 0xff47464d;
constexpr juce::uint32 kButtonTextColour = 0xffffffff;
constexpr float kMessageFontHeight = 20.0f;
constexpr int kMargin = 25;
constexpr int kMaxBarHeight = 40;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 30;
constexpr int kButtonBottomSpace = 55;

void CallIfSet(const UpdaterPanel::Callback& inCallback)
{
    // Calling an empty std::function would throw.
    if (inCallback)
        inCallback();
}

bool IsFraction(double inProgress)
{
    // False for NaN as well, which therefore counts as no fraction.
    return inProgress >= 0.0 && inProgress <= 1.0;
}

// As the bar draws: the filled pixels and the rounded percentage, or stripes
// alone for anything that is no fraction.
bool DrawnAlike(double inShown, double inNew, int inWidth)
{
    if (!IsFraction(inShown) || !IsFraction(inNew)) {
        return !IsFraction(inShown) && !IsFraction(inNew);
    }
    // Both tests are needed. On a 40 pixel bar, 0.50 and 0.51 both fill 20 pixels but read 50% and
    // 51%; on a 450 pixel bar, 0.500 and 0.504 both read 50% but fill 225 and 226.
    return static_cast<int>(inWidth * inShown) == static_cast<int>(inWidth * inNew) &&
           juce::roundToInt(inShown * 100.0) == juce::roundToInt(inNew * 100.0);
}

} // namespace

UpdaterPanel::UpdaterPanel(const juce::String& inName, const Callback& inOnLaunchInstaller, const Callback& inOnQuit)
    : juce::Component(inName)
    , mMessageLabel("message", {})
    , mProgressBar(mProgress)
    , mLaunchInstallerButton("Launch Installer")
    , mQuitButton("Quit")
    , mOnLaunchInstaller(inOnLaunchInstaller)
    , mOnQuit(inOnQuit)
{
    mMessageLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(mMessageLabel);
    addAndMakeVisible(mProgressBar);
    setUpButton(mLaunchInstallerButton);
    setUpButton(mQuitButton);
}

UpdaterPanel::~UpdaterPanel() = default;

void UpdaterPanel::setUpButton(juce::TextButton& ioButton)
{
    ioButton.addListener(this);
    ioButton.setColour(juce::TextButton::buttonColourId, juce::Colour(kButtonColour));
    ioButton.setColour(juce::TextButton::textColourOffId, juce::Colour(kButtonTextColour));
    ioButton.setColour(juce::TextButton::textColourOnId, juce::Colour(kButtonTextColour));
    // Hidden until an install fails; the window shows them then.
    addChildComponent(ioButton);
}

void UpdaterPanel::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int barHeight = juce::jmin(height / 2, kMaxBarHeight);
    // In a 500 by 120 panel the bar spans 55 to 95 down, and the buttons start at 65 and end at 95
    // too, centred at 125 and 375 across.
    const int buttonY = height - kButtonBottomSpace;

    mMessageLabel.setBounds(0, 0, width, height / 2);
    mMessageLabel.setFont(juce::Font(kMessageFontHeight, juce::Font::plain));
    mProgressBar.setBounds(kMargin, height - barHeight - kMargin, width - 2 * kMargin, barHeight);
    mLaunchInstallerButton.setBounds(width / 4 - kButtonWidth / 2, buttonY, kButtonWidth, kButtonHeight);
    mQuitButton.setBounds(3 * width / 4 - kButtonWidth / 2, buttonY, kButtonWidth, kButtonHeight);
}

void UpdaterPanel::SetProgress(double inProgress)
{
    // Compared with the last value taken, not the last one offered, so a run of tiny steps still
    // gets through once their sum is visible.
    if (!DrawnAlike(mProgress, inProgress, mProgressBar.getWidth())) {
        mProgress = inProgress;
    }
}

void UpdaterPanel::buttonClicked(juce::Button* button)
{
    if (button == &mLaunchInstallerButton)
        CallIfSet(mOnLaunchInstaller);
    else if (button == &mQuitButton)
        CallIfSet(mOnQuit);
}

} // namespace Corvane::Updater
