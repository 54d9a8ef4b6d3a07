#pragma once

#include "Corvane/UpdateManager/ProductKey.h"

namespace Corvane::UpdateManager {

// One product's status changed, or is announced again.
struct ProductChangedEvent {
    ProductKey mKey;
};

} // namespace Corvane::UpdateManager
