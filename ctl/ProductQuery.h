#pragma once

#include "ctl/Command.h"
#include "ctl/StatusOutput.h"

#include <Corvane/UpdateManager/LocalProductInfo.h>
#include <Corvane/UpdateManager/UpdateManager.h>

#include <optional>
#include <string>
#include <vector>

namespace Corvane::Ctl {

// Sets the build's trust on the manager and asks the server about the
// products (one request per product type, its skus joined); their records,
// in order. Empty, with a line on stderr for each request that failed or
// product listed for the server without a usable answer, when there was
// one. On the manager's owner thread.
std::optional<ProductRecords> AskServer(const CommandContext& inContext, UpdateManager::UpdateManager& ioManager,
                                        const std::vector<UpdateManager::LocalProductInfo>& inProducts);

} // namespace Corvane::Ctl
