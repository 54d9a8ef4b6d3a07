#pragma once

#include <string>
#include <tuple>

namespace Corvane::UpdateManager {

// Names a product: ordered by sku, then by type, byte by byte.
struct ProductKey {
    std::string sku;
    std::string type;

    bool operator<(const ProductKey& inOther) const
    {
        return std::tie(sku, type) < std::tie(inOther.sku, inOther.type);
    }
    bool operator==(const ProductKey& inOther) const
    {
        return sku == inOther.sku && type == inOther.type;
    }
    bool operator!=(const ProductKey& inOther) const { return !(*this == inOther); }
};

} // namespace Corvane::UpdateManager
