#include "updatemanager/src/install/ZipExtractor.h"

#include "common/FileStreams.h"

#include <Poco/Delegate.h>
#include <Poco/Exception.h>
#include <Poco/Path.h>
#include <Poco/Zip/Decompress.h>
#include <Poco/Zip/ZipArchive.h>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/filesystem/operations.hpp>

#include <fstream>
#include <utility>
#include <vector>

namespace fs = boost::filesystem;

namespace Corvane::UpdateManager {

namespace {

// Unix file types and permissions sit in the upper half of an entry's
// external attributes when a Unix packer made it.
constexpr unsigned kUnixHost = 3;
constexpr unsigned kTypeMask = 0170000;
constexpr unsigned kRegularFile = 0100000;
constexpr unsigned kSymbolicLink = 0120000;
constexpr unsigned kPermissionBits = 0777; // never set-id or sticky bits

// Offsets in an entry's central directory record.
constexpr std::size_t kMadeByHostOffset = 5;
constexpr std::size_t kExternalAttributesOffset = 38;

// The Unix mode a Unix packer recorded for the entry; 0 for other packers.
// Read from the raw record: the library offers no accessor for these fields.
unsigned UnixMode(const Poco::Zip::ZipFileInfo& inInfo)
{
    const std::string record = inInfo.createHeader();
    if (record.size() < kExternalAttributesOffset + 4
        || static_cast<unsigned char>(record[kMadeByHostOffset]) != kUnixHost) {
        return 0;
    }
    const auto byte = [&record](std::size_t inOffset) {
        return static_cast<unsigned>(static_cast<unsigned char>(record[inOffset]));
    };
    return byte(kExternalAttributesOffset + 2) | byte(kExternalAttributesOffset + 3) << 8;
}

// Both separators count, so that a name meant for Windows cannot escape either.
bool StaysInside(const std::string& inName)
{
    if (inName.empty() || inName.front() == '/' || inName.front() == '\\'
        || (inName.size() >= 2 && inName[1] == ':')) {
        return false;
    }
    std::vector<std::string> parts;
    boost::algorithm::split(parts, inName, boost::algorithm::is_any_of("/\\"));
    for (const std::string& part : parts) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

// Keeps the first error the unpacker reports; every refused or broken entry is one.
class ErrorCollector
{
public:
    using Event = std::pair<const Poco::Zip::ZipLocalFileHeader, const std::string>;

    void OnError(const void*, Event& inEvent)
    {
        if (mFirstError.empty()) {
            mFirstError = inEvent.first.getFileName() + ": " + inEvent.second;
        }
    }

    const std::string& FirstError() const { return mFirstError; }

private:
    std::string mFirstError;
};

} // namespace

ZipExtractor::ZipExtractor(fs::path inTarget) : mTarget(std::move(inTarget)) {}

bool ZipExtractor::Fail(const std::string& inError)
{
    mError = inError;
    return false;
}

bool ZipExtractor::Extract(const fs::path& inZipPath)
{
    mError.clear();
    try {
        if (!CheckEntries(inZipPath) || !Unpack(inZipPath)) {
            return false;
        }
        RestorePermissions();
        return true;
    } catch (const Poco::Exception& inError) {
        return Fail(inError.displayText());
    } catch (const std::exception& inError) {
        return Fail(inError.what());
    }
}

// Reads every entry's local and central name before a byte is written.
bool ZipExtractor::CheckEntries(const fs::path& inZipPath)
{
    std::ifstream in = OpenInputFile(inZipPath);
    if (!in.is_open()) {
        return Fail("cannot open " + inZipPath.string());
    }
    const Poco::Zip::ZipArchive archive(in);
    mFileModes.clear();
    // The reader skips what it does not recognise, so any other file reads as an empty archive.
    if (archive.headerBegin() == archive.headerEnd()) {
        return Fail("no entries in " + inZipPath.string());
    }
    for (auto it = archive.headerBegin(); it != archive.headerEnd(); ++it) {
        if (!StaysInside(it->first)) {
            return Fail("entry outside the target: " + it->first);
        }
    }
    for (auto it = archive.fileInfoBegin(); it != archive.fileInfoEnd(); ++it) {
        if (!StaysInside(it->first)) {
            return Fail("entry outside the target: " + it->first);
        }
        const unsigned mode = UnixMode(it->second);
        if ((mode & kTypeMask) == kSymbolicLink) {
            return Fail("link entry: " + it->first);
        }
        if ((mode & kTypeMask) == kRegularFile) {
            mFileModes.emplace_back(it->first, mode);
        }
    }
    return true;
}

bool ZipExtractor::Unpack(const fs::path& inZipPath)
{
    std::ifstream in = OpenInputFile(inZipPath);
    if (!in.is_open()) {
        return Fail("cannot open " + inZipPath.string());
    }
    // Poco takes UTF-8 names, on Windows too (its wide file calls).
    Poco::Zip::Decompress decompress(in, Poco::Path(mTarget.string()));
    ErrorCollector errors;
    decompress.EError += Poco::delegate(&errors, &ErrorCollector::OnError);
    decompress.decompressAllFiles();
    decompress.EError -= Poco::delegate(&errors, &ErrorCollector::OnError);
    return errors.FirstError().empty() || Fail(errors.FirstError());
}

void ZipExtractor::RestorePermissions()
{
    for (const auto& [name, mode] : mFileModes) {
        boost::system::error_code ignored;
        fs::permissions(mTarget / name, static_cast<fs::perms>(mode & kPermissionBits), ignored);
    }
}

} // namespace Corvane::UpdateManager
