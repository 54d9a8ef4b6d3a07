// The Windows rules that split a relaunch or installer command line.
#include "platform/WindowsCommandLine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string line(reinterpret_cast<const char*>(inData), inSize);
    Corvane::Platform::SplitCommandLine(line);
    return 0;
}
