#include "common/FileStreams.h"

#include "common/Utf8Paths.h"

namespace Corvane {

std::ifstream OpenInputFile(const boost::filesystem::path& inPath, std::ios::openmode inMode)
{
    UseUtf8Paths();
    return std::ifstream(inPath.c_str(), inMode | std::ios::in);
}

std::ofstream OpenOutputFile(const boost::filesystem::path& inPath, std::ios::openmode inMode)
{
    UseUtf8Paths();
    return std::ofstream(inPath.c_str(), inMode | std::ios::out);
}

void OpenFile(std::fstream& ioFile, const boost::filesystem::path& inPath, std::ios::openmode inMode)
{
    UseUtf8Paths();
    ioFile.open(inPath.c_str(), inMode);
}

} // namespace Corvane
