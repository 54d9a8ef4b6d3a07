#pragma once

#include "Corvane/UpdateManager/ProductKey.h"

#include <map>
#include <string>
#include <vector>

namespace Corvane::UpdateManager {

class ProductDescription;

// The manager's records by product (ProductDescription is the engine's own).
using ProductMap = std::map<ProductKey, ProductDescription>;
// Header fields sent with every resources request.
using HeaderMap = std::map<std::string, std::string>;
// Product type to the skus asked for in one request.
using RequestGroups = std::map<std::string, std::vector<std::string>>;

} // namespace Corvane::UpdateManager
