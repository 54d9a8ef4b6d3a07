#pragma once

#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

// Runs the system's registry tool (reg.exe, Windows only) with these
// arguments and waits for it. They are joined with spaces and no quotes:
// quote data yourself. The tool's exit code; nothing when it cannot start
// (after a few tries: see RegistryTool.cpp) or does not end normally.
std::optional<int> RunRegistryTool(const std::vector<std::string>& inArguments);

} // namespace TestSupport
