#pragma once

#include "Corvane/UpdateManager/ProductKey.h"

namespace Corvane::UpdateManager {

// Progress of a product's running download: a fraction from 0.0 to 1.0,
// except at completion, which carries 100.0.
struct DownloadProgressEvent {
    ProductKey mKey;
    double mProgress = 0.0;
    bool mComplete = false;
    bool mInterrupted = false;
};

} // namespace Corvane::UpdateManager
