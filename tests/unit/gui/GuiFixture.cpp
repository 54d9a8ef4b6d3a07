#include "tests/unit/gui/GuiFixture.h"

namespace juce {
// JUCE's own message loop step; not in its public headers, but exported by
// the static library. Without modal loops it is the only way to drain the queue.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace TestSupport {

GuiFixture::GuiFixture()
    : mLookAndFeel([this] { return mNow; })
{
    juce::LookAndFeel::setDefaultLookAndFeel(&mLookAndFeel);
}

GuiFixture::~GuiFixture()
{
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

void GuiFixture::DispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

} // namespace TestSupport
