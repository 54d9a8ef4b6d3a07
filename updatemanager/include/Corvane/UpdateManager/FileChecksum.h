#pragma once

#include "Corvane/UpdateManager/StopCheck.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

namespace Corvane::UpdateManager {

// Digests of one pass over the same bytes, as lower-case hex; empty when not
// taken or when anything failed.
struct Checksums {
    std::string md5;
    std::string sha256;
};

// MD5 of the file as 32 lower-case hex digits; empty when there is no file at
// the path or the file system reports an error.
std::string ComputeFileChecksum(const boost::filesystem::path& inPath);
// The same, also empty when inStop asks before the whole file was read.
std::string ComputeFileChecksum(const boost::filesystem::path& inPath, const StopCheck& inStop);

// SHA-256 of the file as 64 lower-case hex digits; empty as above.
std::string ComputeFileSha256(const boost::filesystem::path& inPath);

// MD5 and SHA-256 of the file, read once; both empty as above.
Checksums ComputeFileChecksums(const boost::filesystem::path& inPath, const StopCheck& inStop = {});

// The file's size in bytes; 0 when there is no file or the file system reports an error.
std::uint64_t FileSizeOrZero(const boost::filesystem::path& inPath);

} // namespace Corvane::UpdateManager
