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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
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
