// The POSIX backend's argument vector for a child, shared by the process
// calls. Each instance is used by one thread.
#pragma once

#include "platform/WindowsCommandLine.h"

#include <string>
#include <vector>

namespace Corvane::Platform::Posix {

// The argument vector the child receives, as Windows would hand it over.
class ReceivedArguments
{
public:
    explicit ReceivedArguments(const std::vector<std::string>& inArguments)
        : mArguments(SplitCommandLine(JoinCommandLine(inArguments)))
    {
        for (std::string& argument : mArguments) {
            mPointers.push_back(argument.data());
        }
        mPointers.push_back(nullptr);
    }

    char* const* Vector() { return mPointers.data(); }

private:
    std::vector<std::string> mArguments;
    std::vector<char*> mPointers;
};

} // namespace Corvane::Platform::Posix
