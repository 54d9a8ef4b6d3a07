/*
 * Turns a command line into one command's run and an exit code. RunUpdateCtl takes the first
 * argument as the command's name, finds it in a static table, parses the rest against that
 * command's options plus the common ones, and calls its run function. A missing or unknown command
 * and a parse error all go through BadCommandLine, which returns kBadCommandLine.
 */
#include "ctl/UpdateCtl.h"

#include "ctl/CheckCommand.h"
#include "ctl/CommonOptions.h"
#include "ctl/ExitCode.h"
#include "ctl/ScanCommand.h"
#include "ctl/StatusCommand.h"
#include "ctl/UpdateCommand.h"
#include "ctl/UninstallCommand.h"
#include "ctl/Usage.h"

#include <algorithm>
#include <optional>

namespace Corvane::Ctl {

const std::vector<Command>& Commands()
{
    static const std::vector<Command> commands = {CheckCommand(), ScanCommand(), StatusCommand(), UpdateCommand(),
                                                  UninstallCommand()};
    return commands;
}

namespace {

const Command* FindCommand(const std::string& inName)
{
    const std::vector<Command>& commands = Commands();
    const auto it = std::find_if(commands.begin(), commands.end(),
                                 [&inName](const Command& inCommand) { return inCommand.name == inName; });
    // The pointer leads into the static vector of Commands(), so it stays valid after the return.
    return it == commands.end() ? nullptr : &*it;
}

int BadCommandLine(std::ostream& ioErr, const std::string& inReason, const Command* inCommand)
{
    ioErr << "updatectl: " << inReason << "\n";
    // Null means no command was recognised, so the general usage is printed instead of one
    // command's.
    if (inCommand != nullptr) {
        PrintCommandUsage(ioErr, *inCommand);
    } else {
        PrintUsage(ioErr, Commands());
    }
    return kBadCommandLine;
}

std::vector<OptionSpec> OptionsOf(const Command& inCommand)
{
    std::vector<OptionSpec> options = inCommand.options;
    // Both calls must return the same container, as begin and end have to belong to one range.
    options.insert(options.end(), CommonOptions().begin(), CommonOptions().end());
    return options;
}

} // namespace

int RunUpdateCtl(const std::vector<std::string>& inArguments, const ProgramSettings& inSettings, std::ostream& ioOut,
                 std::ostream& ioErr)
{
    if (inArguments.empty()) {
        return BadCommandLine(ioErr, "no command given", nullptr);
    }
    if (inArguments.front() == "--help") {
        PrintUsage(ioOut, Commands());
        return kNothingPending;
    }
    const Command* command = FindCommand(inArguments.front());
    if (command == nullptr) {
        return BadCommandLine(ioErr, "unknown command \"" + inArguments.front() + "\"", nullptr);
    }
    std::string error;
    // The list is known not to be empty here, so begin() + 1 is valid: {"scan", "a.def"} leaves
    // {"a.def"} to parse.
    const std::optional<ParsedOptions> options =
        ParseOptions({inArguments.begin() + 1, inArguments.end()}, OptionsOf(*command), command->operandNames, error);
    if (!options) {
        return BadCommandLine(ioErr, error, command);
    }
    if (options->help) {
        PrintCommandUsage(ioOut, *command);
        return kNothingPending;
    }
    return command->run(CommandContext{*options, inSettings, ioOut, ioErr});
}

} // namespace Corvane::Ctl
