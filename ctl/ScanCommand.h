#pragma once

#include "ctl/Command.h"

namespace Corvane::Ctl {

// updatectl scan: reads a scanner definition file and finds, for every
// product it lists, in key order, the version installed here and its
// uninstaller. Asks no server. Exit 0, or 3 (one line on stderr) when the
// file is missing or cannot be read. Runs on the calling thread.
const Command& ScanCommand();

} // namespace Corvane::Ctl
