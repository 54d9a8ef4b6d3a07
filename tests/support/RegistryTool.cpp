#include "tests/support/RegistryTool.h"

#include "platform/Environment.h"
#include "platform/ProcessOverlay.h"

namespace TestSupport {

std::optional<int> RunRegistryTool(const std::vector<std::string>& inArguments)
{
    std::string root;
    Corvane::Platform::GetEnvironmentValue("SystemRoot", root);
    std::vector<std::string> line{"reg"};
    line.insert(line.end(), inArguments.begin(), inArguments.end());
    return Corvane::Platform::SpawnAndWait(root + "\\system32\\reg.exe", line);
}

} // namespace TestSupport
