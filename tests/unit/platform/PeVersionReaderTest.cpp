#include "platform/FileVersion.h"
#include "platform/PeVersionReader.h"
#include "platform/TextConversion.h"

#include "tests/support/Capability.h"
#include "tests/support/PeImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

using namespace Corvane::Platform;
using TestSupport::BuildPeImage;
using TestSupport::PeImage;
using TestSupport::PeImageOptions;

namespace {

bool Read(const std::string& inBytes, FixedFileVersion& outVersion)
{
    std::istringstream image(inBytes);
    return PeVersionReader(image).ReadFixedFileVersion(outVersion);
}

bool Read(const std::string& inBytes)
{
    FixedFileVersion ignored;
    return Read(inBytes, ignored);
}


} // namespace

TEST(PeVersionReader, ReadsTheFixedFileVersionOf32And64BitImages)
{
    for (const bool is64Bit : {false, true}) {
        PeImageOptions options;
        options.m64Bit = is64Bit;
        options.mFileVersion[0] = 300;
        options.mFileVersion[3] = 65535;
        FixedFileVersion version;
        ASSERT_TRUE(Read(BuildPeImage(options).mBytes, version)) << "64 bit: " << is64Bit;
        EXPECT_EQ(version.mMostSignificant, 0x012C0002u);
        EXPECT_EQ(version.mLeastSignificant, 0x0003FFFFu);
    }
}

TEST(PeVersionReader, ImageWithoutResourcesOrNotAnImageHasNoVersion)
{
    PeImageOptions options;
    options.mWithResources = false;
    EXPECT_FALSE(Read(BuildPeImage(options).mBytes));
    EXPECT_FALSE(Read(""));
    EXPECT_FALSE(Read("MZ"));
    EXPECT_FALSE(Read("#!/bin/sh\necho hello\n"));
}

// A file cut anywhere before the end of the fixed file information has no
// version; reads past the cut never happen.
TEST(PeVersionReader, TruncatedImagesHaveNoVersion)
{
    const PeImage image = BuildPeImage();
    for (std::size_t length = 0; length <= image.mBytes.size(); ++length) {
        EXPECT_EQ(Read(image.mBytes.substr(0, length)), length >= image.mFixedInfoEnd) << "length " << length;
    }
}

// Every byte in turn set to values that break counts, offsets and flags: the
// reader must come back (with or without a version) and never read outside.
TEST(PeVersionReader, SurvivesEverySingleByteCorruption)
{
    const PeImage image = BuildPeImage();
    for (std::size_t offset = 0; offset < image.mFixedInfoEnd; ++offset) {
        for (const char value : {'\x00', '\x01', '\x7F', '\x80', '\xFE', '\xFF'}) {
            std::string bytes = image.mBytes;
            bytes[offset] = value;
            Read(bytes);
        }
    }
}

struct HostileField {
    const char* what;
    std::size_t PeImage::*field;
    std::size_t delta;
    std::uint32_t value;
    bool wide;
};

void PrintTo(const HostileField& inCase, std::ostream* ioOut) { *ioOut << inCase.what; }

class PeVersionReaderHostile : public ::testing::TestWithParam<HostileField> {};

TEST_P(PeVersionReaderHostile, HasNoVersion)
{
    PeImage image = BuildPeImage();
    const HostileField& field = GetParam();
    const std::size_t offset = image.*field.field + field.delta;
    if (field.wide) {
        image.Put32(offset, field.value);
    } else {
        image.Put16(offset, static_cast<std::uint16_t>(field.value));
    }
    EXPECT_FALSE(Read(image.mBytes));
}

INSTANTIATE_TEST_SUITE_P(Fields, PeVersionReaderHostile, ::testing::Values(
    HostileField{"PE header beyond the file", &PeImage::mNewHeaderPointer, 0, 0xFFFFFFF0u, true},
    HostileField{"no sections", &PeImage::mSectionCount, 0, 0, false},
    HostileField{"65535 sections", &PeImage::mSectionCount, 0, 0xFFFF, false},
    HostileField{"resource RVA that wraps", &PeImage::mResourceDirectory, 0, 0xFFFFFFF8u, true},
    HostileField{"section raw data beyond the file", &PeImage::mSectionHeader, 20, 0xFFFFFE00u, true},
    HostileField{"65535 named types", &PeImage::mRootDirectory, 12, 0xFFFF, false},
    HostileField{"type entry is a data entry", &PeImage::mRootDirectory, 28, 0x38, true},
    HostileField{"subdirectory beyond the section", &PeImage::mRootDirectory, 28, 0xFFFFFFFFu, true},
    HostileField{"version resource with id 2, none with id 1", &PeImage::mNameDirectory, 16, 2, true},
    HostileField{"version resource with a name, none with id 1", &PeImage::mNameDirectory, 12, 1, true},
    HostileField{"language entry is a subdirectory", &PeImage::mLanguageDirectory, 20, 0x80000000u, true},
    HostileField{"data RVA that wraps", &PeImage::mDataEntry, 0, 0xFFFFFFF0u, true},
    HostileField{"data size of 4 GiB", &PeImage::mDataEntry, 4, 0xFFFFFFFFu, true},
    HostileField{"data size too small", &PeImage::mDataEntry, 4, 8, true},
    HostileField{"block length too small", &PeImage::mVersionBlock, 0, 40, false},
    HostileField{"no fixed information", &PeImage::mVersionBlock, 2, 0, false},
    HostileField{"key without terminator", &PeImage::mVersionBlock, 36, 0x41414141u, true},
    HostileField{"bad signature", &PeImage::mFixedInfo, 0, 0xFEEF04BCu, true}));

// Windows loads no image with more than 96 sections; the table is made to
// fit in the file, so only the count can refuse it.
TEST(PeVersionReader, MoreThan96SectionsIsNotAnImage)
{
    for (const std::uint16_t count : {96, 97}) {
        PeImage image = BuildPeImage();
        image.Put16(image.mSectionCount, count);
        image.mBytes.resize(std::max(image.mBytes.size(), image.mSectionHeader + 40 * std::size_t{count}), '\0');
        EXPECT_EQ(Read(image.mBytes), count == 96) << count << " sections";
    }
}

TEST(FileVersion, MissingFileOrFolderHasNoVersion)
{
    TestSupport::TempDir folder;
    FixedFileVersion version;
    EXPECT_FALSE(ReadFixedFileVersion(NarrowToWide(folder.Path().string()), version));
    EXPECT_FALSE(ReadFixedFileVersion(NarrowToWide((folder.Path() / "missing.exe").string()), version));
}

#ifndef _WIN32 // on Windows these libraries are read by the system's reader too (windows/VersionResourceTest)
// zlib1.dll as Debian ships it for MinGW: a Windows library built by others.
class ThirdPartyLibrary : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const std::string command =
            std::string("bash '") + TestPaths::FetchWindowsLibraryScript() + "' '" + TestPaths::ThirdPartyDir() + "' >/dev/null 2>&1";
        sFetched = std::system(command.c_str()) == 0;
    }

    void SetUp() override
    {
        REQUIRE_CAPABILITY(sFetched, "Debian package libz-mingw-w64 could not be downloaded (apt-get download); "
                                     "no real Windows library to read");
        mUpstreamVersion = TestSupport::ReadLines(std::string(TestPaths::ThirdPartyDir()) + "/version").at(0);
    }

    static inline bool sFetched = false;
    std::string mUpstreamVersion;
};

TEST_F(ThirdPartyLibrary, ReadsTheVersionOfZlibForWindows)
{
    for (const char* file : {"zlib1-x86.dll", "zlib1-x64.dll"}) {
        FixedFileVersion version;
        ASSERT_TRUE(ReadFixedFileVersion(NarrowToWide(std::string(TestPaths::ThirdPartyDir()) + "/" + file), version)) << file;
        EXPECT_EQ(TestSupport::DottedVersion(version), mUpstreamVersion + ".0") << file;
    }
}
#endif
