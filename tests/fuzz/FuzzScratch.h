#pragma once

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>

namespace FuzzSupport {

// A private folder for the files a target writes, made on first use and
// removed when the process ends. One fuzzing thread uses it.
const boost::filesystem::path& ScratchFolder();

// Writes the bytes as the whole content of the file, replacing it.
void WriteFile(const boost::filesystem::path& inPath, const std::uint8_t* inData, std::size_t inSize);

} // namespace FuzzSupport
