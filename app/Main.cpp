#include "app/CommandLine.h"
#include "app/JUCEUpdaterApplication.h"

JUCE_CREATE_APPLICATION_DEFINE(Corvane::Updater::JUCEUpdaterApplication)

// JUCE runs the application; the product is relaunched after JUCE has shut down.
// The application reads its arguments from the platform layer, not from main's.
int main([[maybe_unused]] int argc, [[maybe_unused]] char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
#if JUCE_WINDOWS
    juce::JUCEApplicationBase::main(); // JUCE takes no argument list on Windows
#else
    juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
#endif
    return Corvane::Updater::RelaunchProduct();
}
