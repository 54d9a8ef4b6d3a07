#pragma once

#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

struct ChildResult {
    int exitCode = -1; // -1 when the child did not exit normally
    std::string output; // what it wrote to standard output
};

// Runs a program with its arguments (program path first) and waits for it.
ChildResult RunProgram(const std::vector<std::string>& inArguments);

// Runs a function in a forked child; its return value is the exit code.
ChildResult RunInChild(const std::function<int()>& inBody);

} // namespace TestSupport
