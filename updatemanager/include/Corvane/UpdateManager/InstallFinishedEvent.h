#pragma once

#include "Corvane/UpdateManager/ProductKey.h"

namespace Corvane::UpdateManager {

// The install thread handed back a product's installer.
struct InstallFinishedEvent {
    ProductKey mKey;
    bool mSucceeded = false;
    bool mUninstall = false;
};

} // namespace Corvane::UpdateManager
