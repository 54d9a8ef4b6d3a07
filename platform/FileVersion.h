#pragma once

#include <cstdint>
#include <string>

namespace Corvane::Platform {

// The file version of a version resource's fixed file information:
// two 32-bit words, most significant first.
struct FixedFileVersion {
    std::uint32_t mMostSignificant = 0;
    std::uint32_t mLeastSignificant = 0;
};

// Reads the fixed file information of a Windows executable's or library's
// version resource. False when the file cannot be read or holds no
// well-formed version resource.
bool ReadFixedFileVersion(const std::wstring& inPath, FixedFileVersion& outVersion);

} // namespace Corvane::Platform
