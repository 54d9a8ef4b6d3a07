#pragma once

#include <string>

namespace Corvane::UpdateManager {

// What was accepted before for one product, the floor below which an answer
// is refused; an empty text means no floor. Plain data.
struct TrustFloor {
    std::string issued; // the last accepted answer's "issued", RFC 3339
    std::string installedVersion; // the version last installed through the updater
};

} // namespace Corvane::UpdateManager
