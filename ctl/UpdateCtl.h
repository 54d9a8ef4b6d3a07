#pragma once

#include "ctl/Command.h"

#include <ostream>
#include <string>
#include <vector>

namespace Corvane::Ctl {

// The commands updatectl knows, in the order the usage lists them.
const std::vector<Command>& Commands();

// Runs the command line that follows the program path: the command, then
// its options. "--help" prints the usage on ioOut; a bad command line prints
// its reason and the usage on ioErr. Returns the exit code (ExitCode). Runs
// the command on the calling thread, one at a time.
int RunUpdateCtl(const std::vector<std::string>& inArguments, const ProgramSettings& inSettings, std::ostream& ioOut,
                 std::ostream& ioErr);

} // namespace Corvane::Ctl
