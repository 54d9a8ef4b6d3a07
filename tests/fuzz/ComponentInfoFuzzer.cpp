// A component's ".info" file under the product's preferences folder, read by
// the manager when it computes the component's status. The resources server
// is a closed loopback port, so the product keeps the components set here.
#include "tests/fuzz/FuzzScratch.h"
#include "Corvane/UpdateManager/UpdateManager.h"
#include "updatemanager/src/manager/ProductDescription.h"

#include <boost/filesystem/operations.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Corvane::UpdateManager;

namespace {

const ProductKey kKey{"sample-product", kDefaultProductType};

UpdateManager& Manager()
{
    static const std::unique_ptr<UpdateManager> sManager = [] {
        auto manager = std::make_unique<UpdateManager>("", "http://127.0.0.1:1", HeaderMap{});
        LocalProductInfo info;
        info.sku = kKey.sku;
        info.version = "1.0.0";
        info.prefs_path = FuzzSupport::ScratchFolder().string();
        boost::filesystem::create_directories(FuzzSupport::ScratchFolder() / "Install");
        manager->AddProduct(info);
        ResourceComponent component;
        component.kind = "engine";
        component.name = "Engine";
        component.permalink = "http://127.0.0.1:1/engine.zip";
        component.checksum = "0123456789abcdef0123456789abcdef";
        component.hash = "42";
        component.version = "1.1.0";
        manager->GetProduct(kKey).mComponents = {component};
        return manager;
    }();
    return *sManager;
}

void ReadInfo(const std::uint8_t* inData, std::size_t inSize)
{
    UpdateManager& manager = Manager();
    FuzzSupport::WriteFile(FuzzSupport::ScratchFolder() / "Install" / "engine.info", inData, inSize);
    manager.RefreshProduct(kKey);
}

} // namespace

// Makes sure the manager still reads the file for the component set here.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const std::uint8_t kInfo[] = "Engine\n42\n";
    ReadInfo(kInfo, sizeof kInfo - 1);
    const auto& components = Manager().GetProduct(kKey).mInstaller.mInstallComponents;
    if (components.size() != 1 || components.front().installedHash != "42") {
        std::fprintf(stderr, "the component's .info file is no longer read\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    ReadInfo(inData, inSize);
    return 0;
}
