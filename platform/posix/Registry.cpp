#include "platform/Registry.h"

#include "platform/RegistryStore.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace Corvane::Platform {

namespace {

// The folder of registry export files that stands in for the registry.
constexpr const char* kStoreVariable = "UPDATER_REGISTRY";
constexpr const char* kDefaultStoreFolder = "/etc/updater/registry";

std::filesystem::path StoreFolder()
{
    const char* folder = std::getenv(kStoreVariable);
    return (folder != nullptr && *folder != '\0') ? folder : kDefaultStoreFolder;
}

bool IsExportFile(const std::filesystem::directory_entry& inEntry)
{
    std::error_code error;
    std::string extension = inEntry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char inChar) { return static_cast<char>(std::tolower(inChar)); });
    return extension == ".reg" && inEntry.is_regular_file(error);
}

// Every *.reg file of the folder, in name order, so later files win.
RegistryStore LoadStore()
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(StoreFolder(), error), end; !error && it != end;
         it.increment(error)) {
        if (IsExportFile(*it)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    RegistryStore store;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        store.AddExport(bytes.str());
    }
    return store;
}

} // namespace

bool ReadRegistryString(RegistryRoot inRoot, const std::wstring& inSubKey, const std::wstring& inValueName,
                        RegistryView /*inView: one store serves both views*/, std::size_t inMaxBytes,
                        std::wstring& outText)
{
    return LoadStore().FindString(inRoot, inSubKey, inValueName, inMaxBytes, outText);
}

} // namespace Corvane::Platform
