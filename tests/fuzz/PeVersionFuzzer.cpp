// The fixed file version of a Windows executable's version resource.
#include "platform/PeVersionReader.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

using namespace Corvane::Platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    std::istringstream image(std::string(reinterpret_cast<const char*>(inData), inSize));
    FixedFileVersion version;
    PeVersionReader(image).ReadFixedFileVersion(version);
    return 0;
}
