/*
 * Prints product records and their components, as indented text or as one JSON document. Both
 * forms ask each record for its status at the moment of printing and turn it into a display name.
 * The vector holds pointers that are followed without a check, so every entry must be non-null and
 * its record must live until the call returns.
 */
#include "ctl/StatusOutput.h"

#include "ctl/JsonObject.h"

namespace Corvane::Ctl {

namespace {

using UpdateManager::ProductStatusName;

std::string ComponentsJson(const UpdateManager::ProductRecord& inProduct)
{
    std::vector<JsonObject> components;
    // Counted by index because a component's status comes from the product, through
    // ComponentStatus(index), and not from the component itself.
    for (std::size_t index = 0; index < inProduct.mComponents.size(); ++index) {
        const UpdateManager::ResourceComponent& component = inProduct.mComponents[index];
        JsonObject json;
        json.Add("name", component.name)
            .Add("kind", component.kind)
            .Add("version", component.version)
            .Add("status", ProductStatusName(inProduct.ComponentStatus(index)));
        components.push_back(json);
    }
    return JsonArray(components);
}

} // namespace

void PrintStatusText(std::ostream& ioOut, const ProductRecords& inProducts)
{
    for (const UpdateManager::ProductRecord* product : inProducts) {
        const UpdateManager::LocalProductInfo& local = product->mLocalInfo;
        // A product with two components takes three lines: this one, then two indented by two
        // spaces.
        ioOut << local.sku << " (" << local.type << "): " << ProductStatusName(product->Status()) << " (installed "
              << local.version << ", latest " << product->mLatestVersion << ")\n";
        for (std::size_t index = 0; index < product->mComponents.size(); ++index) {
            const UpdateManager::ResourceComponent& component = product->mComponents[index];
            ioOut << "  " << component.name << " (" << component.kind << ") " << component.version << ": "
                  << ProductStatusName(product->ComponentStatus(index)) << "\n";
        }
    }
}

void PrintStatusJson(std::ostream& ioOut, const ProductRecords& inProducts)
{
    std::vector<JsonObject> products;
    for (const UpdateManager::ProductRecord* product : inProducts) {
        JsonObject json;
        // The component array is already JSON text, hence AddJson for it; the other members are
        // plain values given to Add.
        json.Add("sku", product->mLocalInfo.sku)
            .Add("type", product->mLocalInfo.type)
            .Add("name", product->mLocalInfo.name)
            .Add("installed", product->mLocalInfo.version)
            .Add("latest", product->mLatestVersion)
            .Add("status", ProductStatusName(product->Status()))
            .Add("size", product->mSize)
            .AddJson("components", ComponentsJson(*product));
        products.push_back(json);
    }
    JsonObject json;
    json.AddJson("products", JsonArray(products));
    ioOut << json.Text() << "\n";
}

} // namespace Corvane::Ctl
