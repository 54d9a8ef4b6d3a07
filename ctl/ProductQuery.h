#pragma once

#include "ctl/Command.h"
#include "ctl/StatusOutput.h"

#include <Corvane/UpdateManager/LocalProductInfo.h>
#include <Corvane/UpdateManager/UpdateManager.h>

#include <string>
#include <vector>

namespace Corvane::Ctl {

// Sets the build's trust on the manager and asks the server about the
// products (one request per product type, its skus joined); their records,
// in order. Each request that failed, or product listed for the server
// without a usable answer, adds its reason to outErrors. On the manager's
// owner thread.
ProductRecords AskServer(const CommandContext& inContext, UpdateManager::UpdateManager& ioManager,
                         const std::vector<UpdateManager::LocalProductInfo>& inProducts,
                         std::vector<std::string>& outErrors);

} // namespace Corvane::Ctl
