// The floor of the start-up bench: a JUCE program that shows one window of
// the updater's size, titled "Bare Window", and does nothing else.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace {

class BareWindow : public juce::DocumentWindow
{
public:
    BareWindow()
        : DocumentWindow("Bare Window", juce::Colour(0xffd3d3d3), DocumentWindow::closeButton, true)
    {
        centreWithSize(500, 120);
        setVisible(true);
    }
    void closeButtonPressed() override { juce::JUCEApplication::quit(); }
};

class BareApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Bare Window"; }
    const juce::String getApplicationVersion() override { return "1"; }
    void initialise(const juce::String&) override { mWindow = std::make_unique<BareWindow>(); }
    void shutdown() override { mWindow.reset(); }

private:
    std::unique_ptr<BareWindow> mWindow;
};

} // namespace

START_JUCE_APPLICATION(BareApplication)
