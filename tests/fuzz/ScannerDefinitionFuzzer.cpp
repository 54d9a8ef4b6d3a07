// The scanner definition file: products, macros and version rules.
#include "common/CException.h"
#include "tests/fuzz/FuzzScratch.h"
#include "Corvane/UpdateManager/Scanner.h"

#include <cstddef>
#include <cstdint>

using namespace Corvane::UpdateManager;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const auto file = FuzzSupport::ScratchFolder() / "definition.json";
    FuzzSupport::WriteFile(file, inData, inSize);
    Scanner scanner;
    try {
        scanner.LoadDefinitionFile(file.wstring());
    } catch (const Corvane::CException&) {
        return 0; // an entry that names an unknown macro
    }
    // The rules are not run: they name files and registry keys of this machine.
    for (const LocalProductInfo& product : scanner.Products()) {
        ExpandProductPlaceholders("<name> <sku> <product_id> <type> <InstallDir>", product);
    }
    return 0;
}
