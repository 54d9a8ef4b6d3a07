#pragma once

#include "platform/FileVersion.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <vector>

namespace Corvane::Platform {

// Finds the version resource of a PE/COFF image (executable or library, 32 or
// 64 bit) and reads its fixed file information. Works on any OS; the input is
// untrusted, so every offset and size is checked against the stream's length
// before it is read, and a malformed image simply has no version.
class PeVersionReader
{
public:
    explicit PeVersionReader(std::istream& ioImage);

    bool ReadFixedFileVersion(FixedFileVersion& outVersion);

private:
    struct Section {
        std::uint32_t mVirtualAddress = 0;
        std::uint32_t mRawSize = 0;
        std::uint32_t mRawOffset = 0;
    };

    bool ReadBytes(std::uint64_t inOffset, void* outBytes, std::size_t inCount);
    bool ReadU16(std::uint64_t inOffset, std::uint16_t& outValue);
    bool ReadU32(std::uint64_t inOffset, std::uint32_t& outValue);
    bool ReadAtRva(std::uint64_t inRva, void* outBytes, std::size_t inCount);

    bool ReadHeaders();
    bool ReadSections(std::uint64_t inTableOffset, std::uint16_t inCount);
    bool FindVersionData(std::uint32_t& outRva, std::uint32_t& outSize);
    bool FindEntry(std::uint32_t inDirectory, bool inWantId, std::uint32_t inId,
                   std::uint32_t& outTarget);
    bool ReadFixedInfo(std::uint32_t inRva, std::uint32_t inSize, FixedFileVersion& outVersion);

    std::istream& mImage;
    std::uint64_t mSize = 0;
    std::vector<Section> mSections;
    std::uint32_t mResourceRva = 0;
};

} // namespace Corvane::Platform
