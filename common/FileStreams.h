#pragma once

#include <boost/filesystem/path.hpp>

#include <fstream>

namespace Corvane {

// File streams opened by the path's own form: the wide name on Windows (a
// narrow name would go through the ANSI code page and lose what it lacks),
// the bytes on POSIX. Stateless; safe from any thread.
std::ifstream OpenInputFile(const boost::filesystem::path& inPath, std::ios::openmode inMode = std::ios::binary);
std::ofstream OpenOutputFile(const boost::filesystem::path& inPath,
                             std::ios::openmode inMode = std::ios::binary | std::ios::trunc);
void OpenFile(std::fstream& ioFile, const boost::filesystem::path& inPath, std::ios::openmode inMode);

} // namespace Corvane
