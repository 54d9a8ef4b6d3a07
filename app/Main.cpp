#include "app/BuildTrust.h"
#include "app/CommandLine.h"
#include "app/JUCEUpdaterApplication.h"
#include "buildsettings/BuildSettings.h"
#include "platform/ProcessArguments.h"

#include <cstdio>

JUCE_CREATE_APPLICATION_DEFINE(Corvane::Updater::JUCEUpdaterApplication)

// JUCE runs the application, whose shutdown relaunches the product and ends
// the process; the relaunch here serves only a JUCE main that ends otherwise.
// main's arguments are kept for systems that cannot give the command line.
int main(int argc, char* argv[])
{
    Corvane::Platform::RecordMainArguments(argc, argv);
    // The build settings are checked when the build is configured.
    if (!Corvane::Updater::SetBuildTrust(Corvane::BuildSettings::kProgramTrustedKeys,
                                         Corvane::BuildSettings::kProgramSignatureThreshold)) {
        std::fputs("The trusted keys this program was built with are not valid.\n", stderr);
        return 1;
    }
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
#if JUCE_WINDOWS
    juce::JUCEApplicationBase::main(); // JUCE takes no argument list on Windows
#else
    juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
#endif
    return Corvane::Updater::RelaunchProduct();
}
