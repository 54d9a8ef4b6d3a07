#include "platform/ProcessArguments.h"

#include <fstream>
#include <iterator>

namespace Corvane::Platform {

std::vector<std::string> ProcessArguments()
{
    // Each argument is terminated by a NUL, so empty arguments survive.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::string current;
    for (const char c : raw) {
        if (c == '\0') {
            arguments.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        arguments.push_back(current);
    }
    return arguments;
}

} // namespace Corvane::Platform
