#pragma once

#include "updatemanager/src/product/ProductKey.h"

namespace Corvane::UpdateManager {

// One product's status changed, or is announced again.
struct ProductChangedEvent {
    ProductKey mKey;
};

} // namespace Corvane::UpdateManager
