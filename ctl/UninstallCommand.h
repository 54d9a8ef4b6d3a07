#pragma once

#include "ctl/Command.h"

namespace Corvane::Ctl {

// updatectl uninstall: scans a definition file and runs the uninstaller the
// scan selected for one product, silently, through the manager's install
// thread; asks no server. Exit 0 when it ended as asked, 3 (the reason on
// stderr, nothing on stdout) when the file cannot be read, the product is
// not in it or no uninstaller was found, 4 when the uninstaller failed (its
// exit code in the error line). Runs on the calling thread, which owns the
// manager and drives its periodic pair until the uninstall ends.
const Command& UninstallCommand();

} // namespace Corvane::Ctl
