#pragma once

#include "platform/FileVersion.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace TestSupport {

// A minimal Windows executable image (one ".rsrc" section) whose resource
// directory holds a version resource, built byte by byte for the tests of our
// own reader. The offsets name fields that tests corrupt.
struct PeImage {
    std::string mBytes;
    std::size_t mNewHeaderPointer = 0x3C;
    std::size_t mPeHeader = 0;
    std::size_t mSectionCount = 0;
    std::size_t mResourceDirectory = 0; // data directory entry: RVA, size
    std::size_t mSectionHeader = 0;
    std::size_t mRootDirectory = 0;
    std::size_t mNameDirectory = 0;
    std::size_t mLanguageDirectory = 0;
    std::size_t mDataEntry = 0;
    std::size_t mVersionBlock = 0;
    std::size_t mFixedInfo = 0;
    std::size_t mFixedInfoEnd = 0;

    void Put16(std::size_t inOffset, std::uint16_t inValue);
    void Put32(std::size_t inOffset, std::uint32_t inValue);
};

struct PeImageOptions {
    bool m64Bit = false;
    bool mWithResources = true;
    std::uint16_t mFileVersion[4] = {1, 2, 3, 4};
};

PeImage BuildPeImage(const PeImageOptions& inOptions = {});

// The four numbers of a fixed file version, dotted, most significant first.
std::string DottedVersion(const Corvane::Platform::FixedFileVersion& inVersion);

} // namespace TestSupport
