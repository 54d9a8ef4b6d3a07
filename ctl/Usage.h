#pragma once

#include "ctl/Command.h"

#include <ostream>
#include <vector>

namespace Corvane::Ctl {

// The program's usage: its commands, the options of every command and the exit codes.
void PrintUsage(std::ostream& ioOut, const std::vector<Command>& inCommands);

// One command's usage line and its options.
void PrintCommandUsage(std::ostream& ioOut, const Command& inCommand);

} // namespace Corvane::Ctl
