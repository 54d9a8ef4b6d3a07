// A JSON version file named by a scanner rule: its top-level "version".
#include "tests/fuzz/FuzzScratch.h"
#include "updatemanager/src/scanner/JsonVersionFinder.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace Corvane::UpdateManager;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const auto file = FuzzSupport::ScratchFolder() / "version.json";
    FuzzSupport::WriteFile(file, inData, inSize);
    std::string version;
    bool exists = false;
    JsonVersionFinder(file.string()).FindVersion(version, exists);
    return 0;
}
