#pragma once

#include "ctl/Command.h"

#include <Corvane/UpdateManager/LocalProductInfo.h>

#include <optional>
#include <string>
#include <vector>

namespace Corvane::Ctl {

// What a scan of the command's definition file found.
struct ScannedDefinition {
    std::string version;                                   // the file's "version"
    std::vector<UpdateManager::LocalProductInfo> products; // each scanned afresh, in key order
};

// Loads the definition file the command's DEFINITION operand names and scans
// every product it lists. Empty, with one line on stderr, when the file is
// missing or cannot be read. On the calling thread.
std::optional<ScannedDefinition> ScanDefinition(const CommandContext& inContext);

} // namespace Corvane::Ctl
