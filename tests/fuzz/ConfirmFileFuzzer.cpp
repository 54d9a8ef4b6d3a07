// A confirm file beside a download, as a broken or hostile program could leave it.
#include "tests/fuzz/FuzzScratch.h"
#include "updatemanager/src/install/ConfirmFile.h"

#include <cstddef>
#include <cstdint>

using namespace Corvane::UpdateManager;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    static const std::uint8_t kInstaller[] = "MZ installer bytes";
    const auto installer = FuzzSupport::ScratchFolder() / "setup.exe";
    FuzzSupport::WriteFile(installer, kInstaller, sizeof kInstaller);
    FuzzSupport::WriteFile(ConfirmPath(installer), inData, inSize);
    GetInstallerExtension(installer);
    CheckConfirmFile(installer, ConfirmPath(installer));
    return 0;
}
