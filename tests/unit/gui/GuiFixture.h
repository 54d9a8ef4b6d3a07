#pragma once

#include "app/UpdaterLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace TestSupport {

// JUCE's GUI without a display: the updater's look and feel is the default,
// as the application makes it, and its stripe clock reads mNow.
class GuiFixture : public ::testing::Test
{
protected:
    GuiFixture();
    ~GuiFixture() override;

    // Runs the messages already posted (button clicks are delivered this way).
    static void DispatchPendingMessages();

    juce::ScopedJuceInitialiser_GUI mJuce;
    juce::uint32 mNow = 0;
    Corvane::Updater::UpdaterLookAndFeel mLookAndFeel;
};

} // namespace TestSupport
