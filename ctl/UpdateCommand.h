#pragma once

#include "ctl/Command.h"

namespace Corvane::Ctl {

// updatectl update: the status of a definition file's products, then every
// product in "update needed" (or only the named ones) downloaded side by
// side and installed silently through the manager, showing the progress.
// Exit 0 when every one ended up to date, 3 (nothing done, each reason on
// stderr) when the file, the server or a named sku gives no usable start,
// 4 when one failed or Ctrl+C stopped the run (after an installer already
// running has ended). Runs on the calling thread, which owns the manager.
const Command& UpdateCommand();

} // namespace Corvane::Ctl
