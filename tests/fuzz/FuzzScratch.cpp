#include "tests/fuzz/FuzzScratch.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace fs = boost::filesystem;

namespace FuzzSupport {

namespace {

class Scratch
{
public:
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "updater-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a scratch folder");
        }
        mPath = pattern;
    }
    ~Scratch()
    {
        boost::system::error_code ignored;
        fs::remove_all(mPath, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const fs::path& Path() const { return mPath; }

private:
    fs::path mPath;
};

} // namespace

const fs::path& ScratchFolder()
{
    static const Scratch sScratch;
    return sScratch.Path();
}

void WriteFile(const fs::path& inPath, const std::uint8_t* inData, std::size_t inSize)
{
    std::ofstream out(inPath.string(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(inData), static_cast<std::streamsize>(inSize));
}

} // namespace FuzzSupport
