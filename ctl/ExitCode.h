#pragma once

namespace Corvane::Ctl {

// updatectl's exit codes, shared by every command: 0 nothing to do, 1
// something differs, more is trouble.
enum ExitCode : int {
    kNothingPending = 0,  // up to date, or what was asked for ended as asked
    kUpdateAvailable = 1, // an update is available
    kBadCommandLine = 2,  // the usage went to stderr
    kCannotTell = 3,      // the server, the answer or the definition gave no usable reply
    kFailed = 4,          // an update or uninstall asked for failed
};

} // namespace Corvane::Ctl
