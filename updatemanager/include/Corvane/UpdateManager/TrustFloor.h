#pragma once

#include <string>
#include <vector>

namespace Corvane::UpdateManager {

// What was accepted before for one product, the floor below which an answer
// is refused; an empty text means no floor. Plain data.
struct TrustFloor {
    std::string issued; // the last accepted answer's "issued", RFC 3339
    std::string installedVersion; // the version last installed through the updater
    // The plain file names the last accepted answer's manifest gives (the
    // installer's, then each component's): what a download for it leaves in
    // the Downloads folder.
    std::vector<std::string> files{};
};

} // namespace Corvane::UpdateManager
