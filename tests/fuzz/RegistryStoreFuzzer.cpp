// A registry export file of the POSIX registry store.
#include "platform/RegistryStore.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace Corvane::Platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    RegistryStore store;
    if (!store.AddExport(std::string(reinterpret_cast<const char*>(inData), inSize))) {
        return 0;
    }
    std::wstring text;
    store.FindString(RegistryRoot::LocalMachine, L"SOFTWARE\\Maker\\Product", L"InstallDir", text);
    store.FindString(RegistryRoot::CurrentUser, L"Software\\Maker", L"", text);
    return 0;
}
