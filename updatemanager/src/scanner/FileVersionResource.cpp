/*
 * Turns the two 32-bit halves of a file's fixed version into four dotted numbers, leaving the
 * output unchanged when the read fails.
 */
#include "updatemanager/src/scanner/FileVersionResource.h"

#include "platform/FileVersion.h"

namespace Corvane::UpdateManager {

bool ReadFileVersionResource(const std::wstring& inPath, std::string& outVersion)
{
    Platform::FixedFileVersion version;
    if (!Platform::ReadFixedFileVersion(inPath, version)) {
        return false;
    }
    const std::uint32_t major = (version.mMostSignificant >> 16) & 0xFF;
    const std::uint32_t minor = version.mMostSignificant & 0xFF;
    const std::uint32_t build = version.mLeastSignificant >> 16;
    const std::uint32_t revision = version.mLeastSignificant & 0xFFFF;
    outVersion = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build) + "." +
                 std::to_string(revision);
    return true;
}

} // namespace Corvane::UpdateManager
