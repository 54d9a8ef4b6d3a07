#include "Corvane/UpdateManager/FileChecksum.h"

#include "common/FileStreams.h"
#include "updatemanager/src/download/Md5Digest.h"

#include <boost/filesystem/operations.hpp>

#include <cstdint>
#include <fstream>
#include <limits>

namespace fs = boost::filesystem;

namespace Corvane::UpdateManager {

namespace {

Checksums HashFile(const fs::path& inPath, bool inWithSha256, const StopCheck& inStop = {})
{
    try {
        // A folder or a file that cannot be read has no checksum, not that of empty data.
        if (!fs::is_regular_file(inPath)) {
            return {};
        }
        std::ifstream in = OpenInputFile(inPath);
        if (!in.is_open()) {
            return {};
        }
        Md5Digest digest(inWithSha256);
        digest.UpdateFrom(in, std::numeric_limits<std::int64_t>::max(), inStop);
        if (StopAsked(inStop)) {
            return {};
        }
        return digest.Finish();
    } catch (const fs::filesystem_error&) {
        return {};
    }
}

} // namespace

std::string ComputeFileChecksum(const fs::path& inPath)
{
    return HashFile(inPath, false).md5;
}

std::string ComputeFileChecksum(const fs::path& inPath, const StopCheck& inStop)
{
    return HashFile(inPath, false, inStop).md5;
}

std::string ComputeFileSha256(const fs::path& inPath)
{
    return HashFile(inPath, true).sha256;
}

Checksums ComputeFileChecksums(const fs::path& inPath, const StopCheck& inStop)
{
    return HashFile(inPath, true, inStop);
}

std::uint64_t FileSizeOrZero(const fs::path& inPath)
{
    boost::system::error_code error;
    const std::uintmax_t size = fs::file_size(inPath, error);
    return error ? 0 : static_cast<std::uint64_t>(size);
}

} // namespace Corvane::UpdateManager
