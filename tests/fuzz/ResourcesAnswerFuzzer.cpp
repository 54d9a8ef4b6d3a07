// The resources server's answer: JSON text into a property tree through the
// client's own reader, then every entry of its "resources" list into a product description.
#include "common/ReadJson.h"
#include "updatemanager/src/manager/ProductDescription.h"

#include <boost/property_tree/json_parser.hpp>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

using namespace Corvane::UpdateManager;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    std::istringstream text(std::string(reinterpret_cast<const char*>(inData), inSize));
    boost::property_tree::ptree answer;
    try {
        Corvane::ReadJson(text, answer);
    } catch (const boost::property_tree::json_parser_error&) {
        return 0;
    }
    const auto entries = answer.get_child_optional("resources");
    if (!entries) {
        return 0;
    }
    ProductDescription product;
    product.mLocalInfo.sku = "sample-product";
    // The server's version is then compared with a local one.
    product.mLocalInfo.properties->put("first_64bit_only", "2.0.0");
    for (const auto& entry : *entries) {
        if (product.AddResourceServerInfo(entry.second)) {
            product.DumpText();
        }
    }
    return 0;
}
