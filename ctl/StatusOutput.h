#pragma once

#include <Corvane/UpdateManager/ProductRecord.h>

#include <ostream>
#include <vector>

namespace Corvane::Ctl {

// Products read from the manager, on its owner thread.
using ProductRecords = std::vector<const UpdateManager::ProductRecord*>;

// One line a product, "SKU (TYPE): STATUS (installed V, latest L)", then one
// indented line a component, "NAME (KIND) VERSION: STATUS".
void PrintStatusText(std::ostream& ioOut, const ProductRecords& inProducts);

// One JSON document: products with sku, type, name, installed, latest,
// status (its display name), size and components (name, kind, version, status).
void PrintStatusJson(std::ostream& ioOut, const ProductRecords& inProducts);

} // namespace Corvane::Ctl
