#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Corvane::Updater {

// What the product asked for on the updater's command line.
struct CommandLineOptions {
    std::string sku;
    std::string server;
    std::string affinity;
};

// The product's own command line, kept for the relaunch after the run.
extern std::vector<std::string> gRelaunchArguments;
extern bool gRelaunchRequested;

inline constexpr const char* kDisableAutoUpdate = "--disable-auto-update";

// Reads the elements that follow the program path. Elements after "--" go to
// outRelaunch. Empty when an option lacks its value or the SKU is empty.
std::optional<CommandLineOptions> ParseArguments(const std::vector<std::string>& inArguments,
                                                 std::vector<std::string>& outRelaunch);

void PrintUsage(std::ostream& ioOut);

// Parses the process's command line as the OS holds it; on a usage error
// prints the usage and ends the process with exit code 1.
CommandLineOptions ParseCommandLine();

// Takes the window's outcome; a failed update tells the product not to update itself again.
void RecordOutcome(bool inRelaunch, bool inUpdateSucceeded);

// Starts the product again when asked to; returns the exit code otherwise
// (1 when the product cannot be started). The log is closed unless a thread
// the process leaves behind may still write to it.
int RelaunchProduct(bool inCloseLog = true);

// RelaunchProduct, then the end of the process with its exit code, leaving
// the window and everything else to the system: taking windows down can wait
// on the window system, and nothing is left to do once the update has ended.
[[noreturn]] void RelaunchProductAndExit(bool inCloseLog = true);

// The end of the process with inExitCode and no relaunch, the way
// RelaunchProductAndExit ends it: output flushed, the log closed unless a
// thread left behind may still write to it, then the system takes the rest.
// Under Wine a process left to run its libraries' exit work can be killed
// before it ends, and its parent then never sees the code.
[[noreturn]] void EndWithoutRelaunch(int inExitCode, bool inCloseLog = true);

// The program to start for a relaunch element: one pair of surrounding quotes removed.
std::string RelaunchExecutablePath(const std::string& inFirstElement);

} // namespace Corvane::Updater
