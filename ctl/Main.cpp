// updatectl: asks the resources server about products from the command line
// (see ctl/UpdateCtl.h). A console program on every system.
#include "buildsettings/BuildSettings.h"
#include "common/CLog.h"
#include "ctl/UpdateCtl.h"
#include "platform/ProcessArguments.h"
#include "platform/ProcessExit.h"

#include <cstdio>
#include <iostream>

// The process ends at once once its output is out and the log closed: under
// Wine a process left to run its libraries' exit work can be killed before it
// ends, and its parent then never sees the code.
int main(int argc, char* argv[])
{
    Corvane::Platform::RecordMainArguments(argc, argv);
    std::vector<std::string> arguments = Corvane::Platform::ProcessArguments();
    if (!arguments.empty()) {
        arguments.erase(arguments.begin()); // the program path
    }
    const Corvane::Ctl::ProgramSettings settings = {
        Corvane::BuildSettings::kDefaultServerUrl, Corvane::BuildSettings::kAffinityHeader,
        Corvane::BuildSettings::kProgramTrustedKeys, Corvane::BuildSettings::kProgramSignatureThreshold};
    const int exitCode = Corvane::Ctl::RunUpdateCtl(arguments, settings, std::cout, std::cerr);
    CSingleton<CLog>::Destroy();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    Corvane::Platform::EndProcessNow(exitCode);
}
