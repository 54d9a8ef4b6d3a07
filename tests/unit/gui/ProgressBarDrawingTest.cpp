#include "tests/unit/gui/FontRecorder.h"
#include "tests/unit/gui/GuiFixture.h"
#include "tests/unit/gui/ImageProbe.h"

using TestSupport::MeasureTwoTone;

namespace {

constexpr int kWidth = 450;
constexpr int kHeight = 40;

class ProgressBarDrawingTest : public TestSupport::GuiFixture
{
protected:
    juce::Image Draw(double inProgress, const juce::String& inText)
    {
        juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
        juce::Graphics g(image);
        mLookAndFeel.drawProgressBar(g, mBar, kWidth, kHeight, inProgress, inText);
        return image;
    }

    double mValue = 0.0;
    juce::ProgressBar mBar{mValue};
    const juce::Colour mForeground = mBar.findColour(juce::ProgressBar::foregroundColourId);
    const juce::Colour mBackground = mBar.findColour(juce::ProgressBar::backgroundColourId);
};

TEST_F(ProgressBarDrawingTest, ForegroundIsTheUpdaterBlueOverJucesBackground)
{
    EXPECT_EQ(mForeground, juce::Colour(0xff00bcfa));
    EXPECT_EQ(mBackground, juce::LookAndFeel_V3().findColour(juce::ProgressBar::backgroundColourId));
}

struct DeterminateCase {
    double progress;
    const char* text;
    int filledWidth;
    bool whiteTextOnFill;
    bool blackTextOnBackground;
    const char* picture;
};

class DeterminateBarTest : public ProgressBarDrawingTest, public ::testing::WithParamInterface<DeterminateCase> {};

TEST_P(DeterminateBarTest, FillsTheFractionAndWritesTheTextInTwoColours)
{
    const DeterminateCase& c = GetParam();
    const juce::Image image = Draw(c.progress, c.text);
    TestSupport::SavePng(image, c.picture);

    // The text never reaches the top and bottom rows, so they show the fill's edge alone.
    for (const int y : {0, kHeight - 1})
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(image.getPixelAt(x, y), x < c.filledWidth ? mForeground : mBackground) << x << ", " << y;

    const auto onFill = MeasureTwoTone(image, {0, 0, c.filledWidth, kHeight}, mForeground, juce::Colours::white);
    EXPECT_TRUE(onFill.onlyTheTwoColours);
    EXPECT_EQ(onFill.strongestFraction > 0.95, c.whiteTextOnFill) << onFill.strongestFraction;

    const auto onBackground = MeasureTwoTone(image, {c.filledWidth, 0, kWidth - c.filledWidth, kHeight},
                                             mBackground, juce::Colours::black);
    EXPECT_TRUE(onBackground.onlyTheTwoColours);
    EXPECT_EQ(onBackground.strongestFraction > 0.95, c.blackTextOnBackground) << onBackground.strongestFraction;
}

INSTANTIATE_TEST_SUITE_P(Cases, DeterminateBarTest, ::testing::Values(
    DeterminateCase{0.0, "0%", 0, false, true, "bar-0"},
    DeterminateCase{0.5, "50%", 225, true, true, "bar-50"},
    DeterminateCase{1.0, "100%", 450, true, false, "bar-100"},
    // Without a text the fill still shows the progress.
    DeterminateCase{0.5, "", 225, false, false, "bar-50-no-text"}));

TEST_F(ProgressBarDrawingTest, PercentageIsBoldAtNearlyHalfTheBarHeight)
{
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    TestSupport::FontRecorder recorder(image);
    juce::Graphics g(recorder);
    mLookAndFeel.drawProgressBar(g, mBar, kWidth, kHeight, 0.5, "50%");

    ASSERT_FALSE(recorder.GlyphFonts().empty());
    for (const juce::Font& font : recorder.GlyphFonts())
    {
        EXPECT_FLOAT_EQ(font.getHeight(), 18.0f);
        EXPECT_TRUE(font.isBold());
    }
}

class IndeterminateBarTest : public ProgressBarDrawingTest, public ::testing::WithParamInterface<double> {};

TEST_P(IndeterminateBarTest, DrawsStripesWithoutTextThatMoveLeftOnePixelEvery15Ms)
{
    // 105 ms puts the stripes 7 pixels left of their origin; 150 ms later, 17.
    mNow = 105;
    const juce::Image first = Draw(GetParam(), "50%");
    mNow = 255;
    const juce::Image later = Draw(GetParam(), "50%");
    TestSupport::SavePng(first, "bar-indeterminate");
    TestSupport::SavePng(later, "bar-indeterminate-150ms-later");

    for (const juce::Image* image : {&first, &later})
    {
        const auto colours = MeasureTwoTone(*image, image->getBounds(), mBackground, mForeground);
        EXPECT_TRUE(colours.onlyTheTwoColours) << "text or another colour was drawn";
        EXPECT_GT(colours.strongestFraction, 0.99);
    }

    // Stripes 80 pixels apart, 40 wide on the top row, the first starting at x = -7.
    for (int stripe = -7; stripe < kWidth; stripe += 2 * kHeight)
    {
        if (stripe + 20 >= 0)
        {
            EXPECT_EQ(first.getPixelAt(stripe + 20, 0), mForeground) << stripe;
        }
        if (stripe + 60 < kWidth)
        {
            EXPECT_EQ(first.getPixelAt(stripe + 60, 0), mBackground) << stripe;
        }
    }

    // Anti-aliased edges may round one step apart at different positions.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x + 10 < kWidth; ++x)
            ASSERT_TRUE(TestSupport::NearlyEqual(later.getPixelAt(x, y), first.getPixelAt(x + 10, y))) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(OutsideZeroToOne, IndeterminateBarTest, ::testing::Values(-1.0, 1.5));

TEST_F(ProgressBarDrawingTest, CollapsedBarIsDrawnWithoutFailing)
{
    // A zero stripe width must not be divided by.
    juce::Image image(juce::Image::ARGB, 10, 10, true);
    juce::Graphics g(image);
    mLookAndFeel.drawProgressBar(g, mBar, 10, 0, -1.0, {});
    mLookAndFeel.drawProgressBar(g, mBar, 0, 10, -1.0, {});
    mLookAndFeel.drawProgressBar(g, mBar, 0, 10, 0.5, "50%");
    EXPECT_EQ(image.getPixelAt(5, 5), mBackground);
}

} // namespace
