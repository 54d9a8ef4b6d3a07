#include "platform/ProcessArguments.h"
#include "platform/posix/ProcessArgumentsFile.h"

#include <fstream>
#include <iterator>

namespace Corvane::Platform {

namespace {

// Written once by RecordMainArguments at program entry, before other threads.
std::vector<std::string> gMainArguments;

std::vector<std::string> SplitAtNuls(const std::string& inRaw)
{
    // Each argument is terminated by a NUL, so empty arguments survive.
    std::vector<std::string> arguments;
    std::string current;
    for (const char c : inRaw) {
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

} // namespace

void RecordMainArguments(int inArgc, const char* const* inArgv)
{
    gMainArguments.assign(inArgv, inArgv + (inArgc > 0 ? inArgc : 0));
}

std::vector<std::string> ProcessArgumentsFrom(const std::string& inArgumentFile)
{
    std::ifstream file(inArgumentFile, std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.is_open() || raw.empty()) {
        return gMainArguments;
    }
    return SplitAtNuls(raw);
}

std::vector<std::string> ProcessArguments()
{
    return ProcessArgumentsFrom("/proc/self/cmdline");
}

} // namespace Corvane::Platform
