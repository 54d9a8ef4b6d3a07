#include "app/CommandLine.h"
#include "app/JUCEUpdaterApplication.h"

JUCE_CREATE_APPLICATION_DEFINE(Corvane::Updater::JUCEUpdaterApplication)

// JUCE runs the application; the product is relaunched after JUCE has shut down.
int main(int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
    return Corvane::Updater::RelaunchProduct();
}
