#pragma once

#include <Corvane/UpdateManager/CheckForUpdate.h>

#include <ostream>

namespace Corvane::Ctl {

// A check's answer as text: "SKU: update available: V -> LATEST (SIZE bytes)"
// or "SKU: up to date (latest LATEST)", one line.
void PrintCheckText(std::ostream& ioOut, const UpdateManager::CheckRequest& inRequest,
                    const UpdateManager::CheckResult& inResult);

// A check's answer as one JSON document: sku, type, installed, latest,
// update_available, size, permalink, release_notes (or null) and signed.
void PrintCheckJson(std::ostream& ioOut, const UpdateManager::CheckRequest& inRequest,
                    const UpdateManager::CheckResult& inResult);

} // namespace Corvane::Ctl
