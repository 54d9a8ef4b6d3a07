// A zip package: the entry-name check, then the unpacking, into a folder
// three levels down a private tree. Anything written outside that folder is
// an escape and aborts the run.
#include "tests/fuzz/FuzzScratch.h"
#include "updatemanager/src/install/ZipExtractor.h"

#include <boost/filesystem/operations.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fs = boost::filesystem;
using namespace Corvane::UpdateManager;

namespace {

// Every path in the tree must be the target, lie below it, or lead to it.
void CheckNothingEscaped(const fs::path& inTree, const fs::path& inTarget)
{
    for (fs::recursive_directory_iterator it(inTree), end; it != end; ++it) {
        const fs::path relative = fs::relative(it->path(), inTarget);
        const bool below = !relative.empty() && *relative.begin() != "..";
        const bool onTheWay = inTarget.string().rfind(it->path().string(), 0) == 0;
        if (!below && !onTheWay) {
            std::fprintf(stderr, "written outside the target: %s\n", it->path().c_str());
            std::abort();
        }
    }
}

// A zip64 end record claiming an absurd size makes Poco allocate that much:
// a normal build gets std::bad_alloc, which Extract reports as a failed
// unzip, while the sanitizer aborts on the size alone. Such inputs are left out.
bool ClaimsAnAbsurdRecord(const std::uint8_t* inData, std::size_t inSize)
{
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 30;
    for (std::size_t i = 0; i + 12 <= inSize; ++i) {
        if (inData[i] == 'P' && inData[i + 1] == 'K' && inData[i + 2] == 6 && inData[i + 3] == 6) {
            std::uint64_t size = 0;
            for (int b = 7; b >= 0; --b) {
                size = (size << 8) | inData[i + 4 + static_cast<std::size_t>(b)];
            }
            if (size > kLimit) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    if (ClaimsAnAbsurdRecord(inData, inSize)) {
        return 0;
    }
    const fs::path& scratch = FuzzSupport::ScratchFolder();
    const fs::path package = scratch / "package.zip";
    const fs::path tree = scratch / "tree";
    const fs::path target = tree / "a" / "b" / "target";
    fs::remove_all(tree);
    fs::create_directories(target);
    FuzzSupport::WriteFile(package, inData, inSize);
    ZipExtractor(target).Extract(package);
    CheckNothingEscaped(tree, target);
    return 0;
}
