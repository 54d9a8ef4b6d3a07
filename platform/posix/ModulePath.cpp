#include "platform/ModulePath.h"

#include "platform/PathLimits.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace Corvane::Platform {

namespace {

bool ExecutablePath(std::string& outPath, int& outError)
{
    std::vector<char> buffer(kMaxPathBytes, '\0');
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length < 0) {
        outError = errno;
        return false;
    }
    outPath.assign(buffer.data(), static_cast<std::size_t>(length));
    return true;
}

struct ObjectSearch {
    const void* address = nullptr;
    bool found = false;
    std::string name;
};

// Finds the loaded object whose segments hold the address; the executable has an empty name.
int VisitObject(dl_phdr_info* inInfo, size_t, void* inData)
{
    auto* search = static_cast<ObjectSearch*>(inData);
    const auto address = reinterpret_cast<ElfW(Addr)>(search->address);
    for (ElfW(Half) i = 0; i < inInfo->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = inInfo->dlpi_phdr[i];
        const ElfW(Addr) start = inInfo->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && address >= start && address < start + segment.p_memsz) {
            search->found = true;
            search->name = inInfo->dlpi_name ? inInfo->dlpi_name : "";
            return 1;
        }
    }
    return 0;
}

} // namespace

const void* ModuleContaining(const void* inAddress, int& outError)
{
    Dl_info info{};
    if (dladdr(inAddress, &info) == 0) {
        outError = ENOENT;
        return nullptr;
    }
    return inAddress;
}

bool ModuleFileName(const void* inModule, std::string& outPath, int& outError)
{
    if (inModule == nullptr) {
        return ExecutablePath(outPath, outError);
    }
    ObjectSearch search;
    search.address = inModule;
    dl_iterate_phdr(&VisitObject, &search);
    if (!search.found) {
        outError = ENOENT;
        return false;
    }
    if (search.name.empty()) {
        return ExecutablePath(outPath, outError);
    }
    outPath = search.name;
    return true;
}

} // namespace Corvane::Platform
