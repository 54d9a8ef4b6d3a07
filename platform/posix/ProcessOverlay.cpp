#include "platform/ProcessOverlay.h"

#include "platform/WindowsCommandLine.h"

#include <unistd.h>

namespace Corvane::Platform {

void ReplaceProcess(const std::string& inPath, const std::vector<std::string>& inArguments)
{
    const std::vector<std::string> received = SplitCommandLine(JoinCommandLine(inArguments));
    std::vector<char*> argv;
    for (const std::string& argument : received) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execv(inPath.c_str(), argv.data());
}

} // namespace Corvane::Platform
