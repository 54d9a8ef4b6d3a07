#include "platform/PeVersionReader.h"

#include <algorithm>

namespace Corvane::Platform {

namespace {

constexpr std::uint16_t kDosMagic = 0x5A4D; // "MZ"
constexpr std::uint64_t kNewHeaderPointer = 0x3C;
constexpr std::uint32_t kPeSignature = 0x00004550; // "PE\0\0"
constexpr std::uint64_t kFileHeaderSize = 20;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint64_t kSectionHeaderSize = 40;
// Windows refuses to load an image with more sections than this.
constexpr std::uint16_t kMaxSections = 96;

constexpr std::uint32_t kVersionResourceType = 16;
constexpr std::uint32_t kVersionResourceId = 1;
constexpr std::uint32_t kSubdirectoryFlag = 0x80000000u;
constexpr std::uint64_t kDirectoryHeaderSize = 16;
constexpr std::uint64_t kDirectoryEntrySize = 8;

// The root block's length is a 16-bit field, so nothing past this is needed.
constexpr std::uint32_t kMaxVersionBlock = 0xFFFF;
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::size_t kFixedInfoSize = 52;

std::uint16_t U16At(const unsigned char* inBytes)
{
    return static_cast<std::uint16_t>(inBytes[0] | inBytes[1] << 8);
}

std::uint32_t U32At(const unsigned char* inBytes)
{
    return static_cast<std::uint32_t>(inBytes[0]) | static_cast<std::uint32_t>(inBytes[1]) << 8 |
           static_cast<std::uint32_t>(inBytes[2]) << 16 | static_cast<std::uint32_t>(inBytes[3]) << 24;
}

// Offset just past the root block's NUL-terminated UTF-16 key, or 0 when
// the key runs past inLimit.
std::size_t KeyEnd(const std::vector<unsigned char>& inBlock, std::size_t inLimit)
{
    constexpr std::size_t kKeyStart = 6;
    for (std::size_t pos = kKeyStart; pos + 2 <= inLimit; pos += 2) {
        if (U16At(&inBlock[pos]) == 0) {
            return pos + 2;
        }
    }
    return 0;
}

} // namespace

PeVersionReader::PeVersionReader(std::istream& ioImage) : mImage(ioImage)
{
    mImage.seekg(0, std::ios::end);
    const std::streamoff end = mImage.tellg();
    mSize = (mImage && end > 0) ? static_cast<std::uint64_t>(end) : 0;
}

bool PeVersionReader::ReadFixedFileVersion(FixedFileVersion& outVersion)
{
    std::uint32_t rva = 0;
    std::uint32_t size = 0;
    return ReadHeaders() && FindVersionData(rva, size) && ReadFixedInfo(rva, size, outVersion);
}

bool PeVersionReader::ReadBytes(std::uint64_t inOffset, void* outBytes, std::size_t inCount)
{
    if (inOffset > mSize || inCount > mSize - inOffset) {
        return false;
    }
    mImage.clear();
    mImage.seekg(static_cast<std::streamoff>(inOffset));
    mImage.read(static_cast<char*>(outBytes), static_cast<std::streamsize>(inCount));
    return mImage && static_cast<std::size_t>(mImage.gcount()) == inCount;
}

bool PeVersionReader::ReadU16(std::uint64_t inOffset, std::uint16_t& outValue)
{
    unsigned char bytes[2];
    if (!ReadBytes(inOffset, bytes, sizeof bytes)) {
        return false;
    }
    outValue = U16At(bytes);
    return true;
}

bool PeVersionReader::ReadU32(std::uint64_t inOffset, std::uint32_t& outValue)
{
    unsigned char bytes[4];
    if (!ReadBytes(inOffset, bytes, sizeof bytes)) {
        return false;
    }
    outValue = U32At(bytes);
    return true;
}

// Reads bytes that a section loads at inRva; they must lie wholly within the
// section's raw data in the file.
bool PeVersionReader::ReadAtRva(std::uint64_t inRva, void* outBytes, std::size_t inCount)
{
    for (const Section& section : mSections) {
        if (inRva < section.mVirtualAddress) {
            continue;
        }
        const std::uint64_t delta = inRva - section.mVirtualAddress;
        if (delta < section.mRawSize && inCount <= section.mRawSize - delta) {
            return ReadBytes(section.mRawOffset + delta, outBytes, inCount);
        }
    }
    return false;
}

bool PeVersionReader::ReadHeaders()
{
    std::uint16_t dosMagic = 0;
    std::uint32_t peOffset = 0;
    std::uint32_t signature = 0;
    if (!ReadU16(0, dosMagic) || dosMagic != kDosMagic || !ReadU32(kNewHeaderPointer, peOffset) ||
        !ReadU32(peOffset, signature) || signature != kPeSignature) {
        return false;
    }
    const std::uint64_t fileHeader = std::uint64_t{peOffset} + 4;
    const std::uint64_t optionalHeader = fileHeader + kFileHeaderSize;
    std::uint16_t sectionCount = 0;
    std::uint16_t optionalSize = 0;
    std::uint16_t magic = 0;
    if (!ReadU16(fileHeader + 2, sectionCount) || !ReadU16(fileHeader + 16, optionalSize) ||
        !ReadU16(optionalHeader, magic)) {
        return false;
    }
    std::uint64_t countField = 0;
    if (magic == kPe32Magic) {
        countField = 92;
    } else if (magic == kPe32PlusMagic) {
        countField = 108;
    } else {
        return false;
    }
    // The data directories follow their count; the resource one must be
    // inside both the declared list and the declared optional header.
    const std::uint64_t resourceEntry = countField + 4 + kResourceDirectoryIndex * 8;
    std::uint32_t directoryCount = 0;
    std::uint32_t resourceSize = 0;
    if (resourceEntry + 8 > optionalSize || !ReadU32(optionalHeader + countField, directoryCount) ||
        directoryCount <= kResourceDirectoryIndex || !ReadU32(optionalHeader + resourceEntry, mResourceRva) ||
        !ReadU32(optionalHeader + resourceEntry + 4, resourceSize)) {
        return false;
    }
    if (mResourceRva == 0 || resourceSize == 0) {
        return false;
    }
    return ReadSections(optionalHeader + optionalSize, sectionCount);
}

bool PeVersionReader::ReadSections(std::uint64_t inTableOffset, std::uint16_t inCount)
{
    mSections.clear();
    if (inCount > kMaxSections) {
        return false;
    }
    for (std::uint16_t index = 0; index < inCount; ++index) {
        unsigned char header[kSectionHeaderSize];
        if (!ReadBytes(inTableOffset + index * kSectionHeaderSize, header, sizeof header)) {
            return false;
        }
        Section section;
        section.mVirtualAddress = U32At(header + 12);
        section.mRawSize = U32At(header + 16);
        section.mRawOffset = U32At(header + 20);
        mSections.push_back(section);
    }
    return !mSections.empty();
}

// Resource directory entries point either to a subdirectory (high bit set) or
// to a data entry, both as offsets from the start of the resource directory.
bool PeVersionReader::FindEntry(std::uint32_t inDirectory, bool inWantId, std::uint32_t inId,
                                std::uint32_t& outTarget)
{
    const std::uint64_t directory = std::uint64_t{mResourceRva} + inDirectory;
    unsigned char header[kDirectoryHeaderSize];
    if (!ReadAtRva(directory, header, sizeof header)) {
        return false;
    }
    const std::uint32_t namedCount = U16At(header + 12);
    const std::uint32_t total = namedCount + U16At(header + 14);
    // Named entries come first; an id is only looked for among the others.
    for (std::uint32_t index = inWantId ? namedCount : 0; index < total; ++index) {
        unsigned char entry[kDirectoryEntrySize];
        if (!ReadAtRva(directory + kDirectoryHeaderSize + index * kDirectoryEntrySize, entry, sizeof entry)) {
            return false;
        }
        if (!inWantId || U32At(entry) == inId) {
            outTarget = U32At(entry + 4);
            return true;
        }
    }
    return false;
}

// Type "version", then the resource with id 1 (VS_VERSION_INFO), then its
// first language. Without that id there is no version, as on Windows.
bool PeVersionReader::FindVersionData(std::uint32_t& outRva, std::uint32_t& outSize)
{
    std::uint32_t names = 0;
    std::uint32_t languages = 0;
    std::uint32_t dataEntry = 0;
    if (!FindEntry(0, true, kVersionResourceType, names) || !(names & kSubdirectoryFlag)) {
        return false;
    }
    names &= ~kSubdirectoryFlag;
    if (!FindEntry(names, true, kVersionResourceId, languages)) {
        return false;
    }
    if (!(languages & kSubdirectoryFlag) || !FindEntry(languages & ~kSubdirectoryFlag, false, 0, dataEntry) ||
        (dataEntry & kSubdirectoryFlag)) {
        return false;
    }
    unsigned char entry[8];
    if (!ReadAtRva(std::uint64_t{mResourceRva} + dataEntry, entry, sizeof entry)) {
        return false;
    }
    outRva = U32At(entry);
    outSize = U32At(entry + 4);
    return true;
}

// The root block: length, value length, type, the key "VS_VERSION_INFO",
// padding to 32 bits, then the fixed file information as its value.
bool PeVersionReader::ReadFixedInfo(std::uint32_t inRva, std::uint32_t inSize, FixedFileVersion& outVersion)
{
    std::vector<unsigned char> block(std::min(inSize, kMaxVersionBlock));
    if (block.size() < 6 || !ReadAtRva(inRva, block.data(), block.size())) {
        return false;
    }
    const std::size_t limit = std::min<std::size_t>(U16At(&block[0]), block.size());
    const std::size_t valueLength = U16At(&block[2]);
    const std::size_t keyEnd = KeyEnd(block, limit);
    const std::size_t value = (keyEnd + 3) & ~std::size_t{3};
    if (keyEnd == 0 || valueLength < kFixedInfoSize || value + kFixedInfoSize > limit ||
        U32At(&block[value]) != kFixedInfoSignature) {
        return false;
    }
    outVersion.mMostSignificant = U32At(&block[value + 8]);
    outVersion.mLeastSignificant = U32At(&block[value + 12]);
    return true;
}

} // namespace Corvane::Platform
