#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Corvane::Ctl {

// One option a command takes: "--name VALUE", or a flag "--name" when it has no value name.
struct OptionSpec {
    std::string name;      // with its dashes: "--server"
    std::string valueName; // "URL"; empty for a flag
    std::string meaning;   // one line for the usage
    bool required = false;
    bool repeatable = false;
};

// The options and operands that follow a command, as given. Plain data.
struct ParsedOptions {
    bool help = false;
    std::map<std::string, std::vector<std::string>> values; // each value option's values, in order
    std::map<std::string, bool> flags;
    std::vector<std::string> operands;

    // The option's last value, or inFallback when it was not given.
    std::string Value(const std::string& inName, const std::string& inFallback = "") const;
    bool Flag(const std::string& inName) const;
};

// On the calling thread. Reads the elements after the command against the command's options and
// the operands it takes (by name). "--help" anywhere asks for the usage and
// nothing else is checked. "--name=VALUE" is read as "--name VALUE". Empty,
// with outError the one-line reason, on a bad command line: an unknown
// option, a value missing or empty, an option given twice that is not
// repeatable, a required one missing, operands too few or too many.
std::optional<ParsedOptions> ParseOptions(const std::vector<std::string>& inArguments,
                                          const std::vector<OptionSpec>& inSpecs, const std::vector<std::string>& inOperandNames,
                                          std::string& outError);

} // namespace Corvane::Ctl
