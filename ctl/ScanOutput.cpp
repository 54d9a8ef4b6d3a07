/*
 * Writes scanned products to a stream, as lines of text or as one JSON document. Both forms keep
 * the order of the vector and get the uninstaller path from the same helper.
 */
#include "ctl/ScanOutput.h"

#include "ctl/JsonObject.h"

namespace Corvane::Ctl {

std::string SelectedUninstaller(const UpdateManager::LocalProductInfo& inProduct)
{
    // The index counts only when an uninstaller was found and it falls inside the list: with two
    // entries, index 1 gives the second path and index 2 gives an empty string instead of a read
    // past the end.
    if (!inProduct.uninstallerFound || inProduct.uninstallerIndex >= inProduct.uninstaller.size()) {
        return {};
    }
    return inProduct.uninstaller[inProduct.uninstallerIndex];
}

void PrintScanText(std::ostream& ioOut, const std::vector<UpdateManager::LocalProductInfo>& inProducts)
{
    for (const UpdateManager::LocalProductInfo& product : inProducts) {
        ioOut << product.sku << " (" << product.type << "): " << product.version;
        if (product.uninstallerFound) {
            ioOut << ", uninstaller " << SelectedUninstaller(product);
        }
        ioOut << "\n";
    }
}

void PrintScanJson(std::ostream& ioOut, const std::string& inDefinitionVersion,
                   const std::vector<UpdateManager::LocalProductInfo>& inProducts)
{
    std::vector<JsonObject> products;
    for (const UpdateManager::LocalProductInfo& product : inProducts) {
        JsonObject json;
        json.Add("sku", product.sku)
            .Add("type", product.type)
            .Add("name", product.name)
            .Add("version", product.version)
            .Add("uninstaller_found", product.uninstallerFound)
            .Add("uninstaller", SelectedUninstaller(product));
        products.push_back(json);
    }
    JsonObject json;
    // JsonArray gives finished JSON text, so it goes in through AddJson, not Add.
    json.Add("definition_version", inDefinitionVersion).AddJson("products", JsonArray(products));
    ioOut << json.Text() << "\n";
}

} // namespace Corvane::Ctl
