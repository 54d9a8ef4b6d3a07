#pragma once

namespace Corvane::UpdateManager {

// The set of products or their computed data changed.
struct ProductListChangedEvent {
};

} // namespace Corvane::UpdateManager
