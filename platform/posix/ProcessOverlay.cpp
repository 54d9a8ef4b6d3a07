#include "platform/ProcessOverlay.h"

#include "platform/posix/ReceivedArguments.h"

#include <unistd.h>

namespace Corvane::Platform {

void ReplaceProcess(const std::string& inPath, const std::vector<std::string>& inArguments)
{
    Posix::ReceivedArguments received(inArguments);
    execv(inPath.c_str(), received.Vector());
}

} // namespace Corvane::Platform
