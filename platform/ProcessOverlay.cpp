#include "platform/ProcessOverlay.h"

#include "platform/ProcessStart.h"

namespace Corvane::Platform {

std::optional<int> SpawnAndWait(const std::string& inPath, const std::vector<std::string>& inArguments)
{
    return StartAndWait(inPath, inArguments, StartMode::AsCaller).exitCode;
}

} // namespace Corvane::Platform
