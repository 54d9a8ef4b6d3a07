#include "ctl/Usage.h"

#include "ctl/CommonOptions.h"

#include <iomanip>

namespace Corvane::Ctl {

namespace {

std::string Synopsis(const OptionSpec& inOption)
{
    std::string text = inOption.name;
    if (!inOption.valueName.empty()) {
        text += " " + inOption.valueName;
    }
    if (inOption.repeatable) {
        text += " ...";
    }
    return inOption.required ? text : "[" + text + "]";
}

void PrintOptions(std::ostream& ioOut, const std::vector<OptionSpec>& inOptions)
{
    for (const OptionSpec& option : inOptions) {
        std::string left = option.name;
        if (!option.valueName.empty()) {
            left += " " + option.valueName;
        }
        ioOut << "  " << std::left << std::setw(24) << left << option.meaning << "\n";
    }
}

void PrintExitCodes(std::ostream& ioOut)
{
    ioOut << "Exit codes: 0 up to date, 1 an update is available, 2 bad command line,\n"
             "            3 cannot tell (no server, no usable entry, the answer refused,\n"
             "              or the definition file missing or unreadable),\n"
             "            4 an update or uninstall asked for failed\n";
}

} // namespace

void PrintUsage(std::ostream& ioOut, const std::vector<Command>& inCommands)
{
    ioOut << "Usage: updatectl COMMAND [OPTIONS]\n"
             "       updatectl COMMAND --help\n"
             "Commands:\n";
    for (const Command& command : inCommands) {
        ioOut << "  " << std::left << std::setw(24) << command.name << command.summary << "\n";
    }
    ioOut << "Options of every command:\n";
    PrintOptions(ioOut, CommonOptions());
    PrintExitCodes(ioOut);
}

void PrintCommandUsage(std::ostream& ioOut, const Command& inCommand)
{
    ioOut << "Usage: updatectl " << inCommand.name;
    for (const std::string& operand : inCommand.operandNames) {
        ioOut << " " << operand;
    }
    for (const OptionSpec& option : inCommand.options) {
        ioOut << " " << Synopsis(option);
    }
    for (const OptionSpec& option : CommonOptions()) {
        ioOut << " " << Synopsis(option);
    }
    ioOut << "\n" << inCommand.summary << "\nOptions:\n";
    PrintOptions(ioOut, inCommand.options);
    PrintOptions(ioOut, CommonOptions());
    PrintExitCodes(ioOut);
}

} // namespace Corvane::Ctl
