#include "platform/Environment.h"
#include "platform/FileVersion.h"
#include "platform/PeVersionReader.h"
#include "platform/TextConversion.h"

#include "tests/support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

// Our own PE reader (the POSIX backend's) against the system's reader of
// version resources, on the same files: both give the same version or none.

namespace fs = boost::filesystem;
using namespace Corvane::Platform;

namespace {

std::string Answer(bool inFound, const FixedFileVersion& inVersion)
{
    if (!inFound) return "none";
    std::ostringstream text;
    text << std::hex << inVersion.mMostSignificant << ':' << inVersion.mLeastSignificant;
    return text.str();
}

std::string OurAnswer(const fs::path& inFile)
{
    std::ifstream image(inFile.string(), std::ios::binary);
    FixedFileVersion version;
    const bool found = image && PeVersionReader(image).ReadFixedFileVersion(version);
    return Answer(found, version);
}

std::string SystemAnswer(const fs::path& inFile)
{
    FixedFileVersion version;
    const bool found = ReadFixedFileVersion(NarrowToWide(inFile.string()), version);
    return Answer(found, version);
}

fs::path SystemFolder(const char* inSubFolder)
{
    std::string root;
    GetEnvironmentValue("SystemRoot", root);
    return fs::path(root) / inSubFolder;
}

// Every fifth library and program of the folder, in name order: a fixed
// sample of some hundred images that a loaded machine reads in seconds.
std::vector<fs::path> ImagesIn(const fs::path& inFolder)
{
    std::vector<fs::path> images;
    boost::system::error_code error;
    for (fs::directory_iterator it(inFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string extension = it->path().extension().string();
        if ((extension == ".dll" || extension == ".exe") && fs::is_regular_file(it->path(), error)) {
            images.push_back(it->path());
        }
    }
    std::sort(images.begin(), images.end());
    std::vector<fs::path> sample;
    for (std::size_t i = 0; i < images.size(); i += 5) {
        sample.push_back(images[i]);
    }
    return sample;
}

const fs::path kZlib64 = WINDOWS_ZLIB_DLL_X64;
const fs::path kZlib32 = WINDOWS_ZLIB_DLL_X86;

} // namespace

// A 64-bit-only prefix has no 32-bit system images: zlib covers those.
TEST(VersionResourceAgainstTheSystem, SystemLibrariesAndPrograms)
{
    const std::vector<fs::path> images = ImagesIn(SystemFolder("system32"));
    EXPECT_GT(images.size(), 20u);
    int withVersion = 0;
    for (const fs::path& image : images) {
        const std::string system = SystemAnswer(image);
        EXPECT_EQ(OurAnswer(image), system) << image.string();
        withVersion += system != "none";
    }
    EXPECT_GT(withVersion, 20) << "the system found versions";
}

TEST(VersionResourceAgainstTheSystem, ZlibForWindows)
{
    for (const fs::path& image : {kZlib64, kZlib32}) {
        const std::string system = SystemAnswer(image);
        EXPECT_NE(system, "none") << image.string();
        EXPECT_EQ(OurAnswer(image), system) << image.string();
    }
}

class DamagedCopies : public ::testing::Test
{
protected:
    // Writes the bytes to a fresh file and asks both readers.
    void Compare(const std::string& inBytes, const std::string& inWhat)
    {
        const fs::path copy = mDir.Path() / ("copy" + std::to_string(mCount++) + ".dll");
        TestSupport::WriteFile(copy, inBytes);
        const std::string system = SystemAnswer(copy);
        const std::string ours = OurAnswer(copy);
        mWithVersion += system != "none";
        if (ours != system) mDisagreements.push_back(inWhat + ": ours " + ours + ", system " + system);
        fs::remove(copy);
    }

    TestSupport::TempDir mDir;
    const std::string mOriginal = TestSupport::ReadFile(kZlib64);
    int mCount = 0;
    int mWithVersion = 0;
    std::vector<std::string> mDisagreements;
};

TEST_F(DamagedCopies, TruncatedCopies)
{
    for (std::size_t part = 0; part < 32; ++part) {
        Compare(mOriginal.substr(0, mOriginal.size() * part / 32), "cut at " + std::to_string(part) + "/32");
    }
    for (const std::string& line : mDisagreements) ADD_FAILURE() << line;
}

TEST_F(DamagedCopies, CorruptedBytes)
{
    std::mt19937 random(1234);
    std::uniform_int_distribution<std::size_t> position(0, mOriginal.size() - 1);
    for (int i = 0; i < 300; ++i) {
        std::string bytes = mOriginal;
        const std::size_t at = i < 64 ? static_cast<std::size_t>(i) * 8 : position(random); // headers, then anywhere
        bytes[at] = static_cast<char>(~bytes[at]);
        Compare(bytes, "byte " + std::to_string(at) + " inverted");
    }
    for (const std::string& line : mDisagreements) ADD_FAILURE() << line;
    EXPECT_GT(mWithVersion, 0) << "some damage leaves the version readable";
    EXPECT_LT(mWithVersion, mCount) << "some damage takes it away";
}
