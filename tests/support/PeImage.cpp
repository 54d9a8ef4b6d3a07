#include "tests/support/PeImage.h"

#include <sstream>

namespace TestSupport {

namespace {
constexpr std::uint32_t kSectionRva = 0x1000;
constexpr std::size_t kSectionOffset = 0x200;
constexpr std::size_t kSectionSize = 0x200;
constexpr std::uint32_t kSubdirectory = 0x80000000u;

void PutDirectory(PeImage& ioImage, std::size_t inAt, std::uint16_t inIdEntries)
{
    ioImage.Put16(inAt + 14, inIdEntries);
}

void PutEntry(PeImage& ioImage, std::size_t inAt, std::uint32_t inId, std::uint32_t inTarget)
{
    ioImage.Put32(inAt, inId);
    ioImage.Put32(inAt + 4, inTarget);
}
} // namespace

void PeImage::Put16(std::size_t inOffset, std::uint16_t inValue)
{
    mBytes[inOffset] = static_cast<char>(inValue & 0xFF);
    mBytes[inOffset + 1] = static_cast<char>(inValue >> 8);
}

void PeImage::Put32(std::size_t inOffset, std::uint32_t inValue)
{
    Put16(inOffset, static_cast<std::uint16_t>(inValue & 0xFFFF));
    Put16(inOffset + 2, static_cast<std::uint16_t>(inValue >> 16));
}

PeImage BuildPeImage(const PeImageOptions& inOptions)
{
    PeImage image;
    image.mBytes.assign(kSectionOffset + kSectionSize, '\0');
    image.mBytes[0] = 'M';
    image.mBytes[1] = 'Z';
    image.mPeHeader = 0x80;
    image.Put32(image.mNewHeaderPointer, static_cast<std::uint32_t>(image.mPeHeader));
    image.mBytes.replace(image.mPeHeader, 4, std::string("PE\0\0", 4));

    // File header, then the optional header with 16 data directories.
    const std::size_t fileHeader = image.mPeHeader + 4;
    const std::size_t optional = fileHeader + 20;
    const std::uint16_t optionalSize = inOptions.m64Bit ? 240 : 224;
    const std::size_t directories = optional + (inOptions.m64Bit ? 112 : 96);
    image.Put16(fileHeader, inOptions.m64Bit ? 0x8664 : 0x14C);
    image.mSectionCount = fileHeader + 2;
    image.Put16(image.mSectionCount, 1);
    image.Put16(fileHeader + 16, optionalSize);
    image.Put16(optional, inOptions.m64Bit ? 0x20B : 0x10B);
    image.Put32(directories - 4, 16);
    image.mResourceDirectory = directories + 2 * 8;

    image.mSectionHeader = optional + optionalSize;
    image.mBytes.replace(image.mSectionHeader, 5, ".rsrc");
    image.Put32(image.mSectionHeader + 8, kSectionSize);
    image.Put32(image.mSectionHeader + 12, kSectionRva);
    image.Put32(image.mSectionHeader + 16, kSectionSize);
    image.Put32(image.mSectionHeader + 20, kSectionOffset);
    if (!inOptions.mWithResources) {
        return image;
    }
    image.Put32(image.mResourceDirectory, kSectionRva);
    image.Put32(image.mResourceDirectory + 4, kSectionSize);

    // Types (an icon type first, then "version"), names, languages, data entry.
    image.mRootDirectory = kSectionOffset;
    image.mNameDirectory = image.mRootDirectory + 16 + 2 * 8;
    image.mLanguageDirectory = image.mNameDirectory + 16 + 8;
    image.mDataEntry = image.mLanguageDirectory + 16 + 8;
    image.mVersionBlock = image.mDataEntry + 16;
    const auto relative = [](std::size_t inOffset) { return static_cast<std::uint32_t>(inOffset - kSectionOffset); };
    PutDirectory(image, image.mRootDirectory, 2);
    PutEntry(image, image.mRootDirectory + 16, 3, kSubdirectory | relative(image.mNameDirectory));
    PutEntry(image, image.mRootDirectory + 24, 16, kSubdirectory | relative(image.mNameDirectory));
    PutDirectory(image, image.mNameDirectory, 1);
    PutEntry(image, image.mNameDirectory + 16, 1, kSubdirectory | relative(image.mLanguageDirectory));
    PutDirectory(image, image.mLanguageDirectory, 1);
    PutEntry(image, image.mLanguageDirectory + 16, 0x409, relative(image.mDataEntry));

    // The root version block: lengths, type, key, padding, fixed file information.
    const std::u16string key = u"VS_VERSION_INFO";
    image.mFixedInfo = image.mVersionBlock + 40;
    image.mFixedInfoEnd = image.mFixedInfo + 52;
    const auto blockSize = static_cast<std::uint16_t>(image.mFixedInfoEnd - image.mVersionBlock);
    image.Put32(image.mDataEntry, kSectionRva + relative(image.mVersionBlock));
    image.Put32(image.mDataEntry + 4, blockSize);
    image.Put16(image.mVersionBlock, blockSize);
    image.Put16(image.mVersionBlock + 2, 52);
    for (std::size_t i = 0; i < key.size(); ++i) {
        image.Put16(image.mVersionBlock + 6 + 2 * i, static_cast<std::uint16_t>(key[i]));
    }
    const std::uint16_t* version = inOptions.mFileVersion;
    image.Put32(image.mFixedInfo, 0xFEEF04BD);
    image.Put32(image.mFixedInfo + 4, 0x00010000);
    image.Put32(image.mFixedInfo + 8, static_cast<std::uint32_t>(version[0]) << 16 | version[1]);
    image.Put32(image.mFixedInfo + 12, static_cast<std::uint32_t>(version[2]) << 16 | version[3]);
    image.Put32(image.mFixedInfo + 16, static_cast<std::uint32_t>(version[0]) << 16 | version[1]);
    image.Put32(image.mFixedInfo + 20, static_cast<std::uint32_t>(version[2]) << 16 | version[3]);
    return image;
}

std::string DottedVersion(const Corvane::Platform::FixedFileVersion& inVersion)
{
    std::ostringstream text;
    text << (inVersion.mMostSignificant >> 16) << '.' << (inVersion.mMostSignificant & 0xFFFF) << '.'
         << (inVersion.mLeastSignificant >> 16) << '.' << (inVersion.mLeastSignificant & 0xFFFF);
    return text.str();
}

} // namespace TestSupport
