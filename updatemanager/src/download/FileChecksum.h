#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

namespace Corvane::UpdateManager {

// MD5 of the file as 32 lower-case hex digits; empty when there is no file at
// the path or the file system reports an error.
std::string ComputeFileChecksum(const boost::filesystem::path& inPath);

// The file's size in bytes; 0 when there is no file or the file system reports an error.
std::uint64_t FileSizeOrZero(const boost::filesystem::path& inPath);

} // namespace Corvane::UpdateManager
