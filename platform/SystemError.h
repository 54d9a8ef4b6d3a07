#pragma once

#include <string>

namespace Corvane::Platform {

// The system's text for one of its error codes (errno values on POSIX,
// GetLastError values on Windows, as the file-system library reports them),
// UTF-8, without a trailing full stop or line break. Safe from any thread.
std::string SystemErrorText(int inCode);

// Whether a file call can have failed only because another program holds
// the file for a moment (a scanner or an indexer), so that trying again soon
// may succeed: a sharing or lock violation or access denied on Windows; a
// program file still open for writing (ETXTBSY) on POSIX.
bool IsTransientFileError(int inCode);

// A code IsTransientFileError takes (a sharing violation on Windows, ETXTBSY
// on POSIX), for seams that imitate a file another program holds.
int HeldFileErrorCode();

} // namespace Corvane::Platform
