#include "platform/FileVersion.h"

#include "platform/PeVersionReader.h"
#include "platform/TextConversion.h"

#include <fstream>

namespace Corvane::Platform {

// There is no system reader of version resources here; our own PE reader
// does the work on the file as it lies on disk.
bool ReadFixedFileVersion(const std::wstring& inPath, FixedFileVersion& outVersion)
{
    std::ifstream image(WideToNarrowText(inPath), std::ios::binary);
    if (!image) {
        return false;
    }
    return PeVersionReader(image).ReadFixedFileVersion(outVersion);
}

} // namespace Corvane::Platform
