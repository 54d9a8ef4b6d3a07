#include "platform/ProcessArguments.h"

#include "platform/windows/WideText.h"

#include <windows.h>
#include <shellapi.h>

namespace Corvane::Platform {

// Windows always gives the command line; main's copy is not needed.
void RecordMainArguments(int, const char* const*) {}

// The command line the process was started with, split by the system's own rules.
std::vector<std::string> ProcessArguments()
{
    int count = 0;
    LPWSTR* elements = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; elements != nullptr && i < count; ++i) {
        arguments.push_back(Windows::FromWide(elements[i], CP_UTF8));
    }
    LocalFree(elements);
    return arguments;
}

} // namespace Corvane::Platform
