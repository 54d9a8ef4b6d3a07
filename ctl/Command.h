#pragma once

#include "ctl/CommandLine.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace Corvane::Ctl {

// The build settings a command runs with (the program's, or a test's).
struct ProgramSettings {
    std::string defaultServerUrl;
    std::string affinityHeader;
    std::string trustedKeys; // ";"-separated base64 of raw Ed25519 keys; empty: answers taken unsigned
    std::size_t signatureThreshold = 1;
};

// What a command runs with: its parsed command line, the build settings and
// where its output and its error lines go. Borrowed for the run, on its thread.
struct CommandContext {
    const ParsedOptions& options;
    const ProgramSettings& settings;
    std::ostream& out;
    std::ostream& err;
};

// One updatectl command: how it is called and what runs it. The options of
// every command (CommonOptions) come on top of its own.
struct Command {
    std::string name;
    std::string summary;                  // one line for the program's usage
    std::vector<std::string> operandNames; // in order: "DEFINITION"
    std::vector<OptionSpec> options;
    int (*run)(const CommandContext& inContext); // returns the exit code
};

} // namespace Corvane::Ctl
