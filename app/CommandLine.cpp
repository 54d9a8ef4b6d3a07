/*
 * Turns the process's arguments into options for the update and a separate list for the relaunch,
 * then ends the process with or without that relaunch. ParseCommandLine fills the shared
 * gRelaunchArguments, RecordOutcome adds the run's result, and RelaunchProduct reads both globals,
 * so they must be called in that order. Both functions that end the process go through
 * FlushAndEnd, so buffered output is written first.
 */
#include "app/CommandLine.h"

#include "common/CLog.h"
#include "platform/Console.h"
#include "platform/ProcessArguments.h"
#include "platform/ProcessExit.h"
#include "platform/ProcessOverlay.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace Corvane::Updater {

std::vector<std::string> gRelaunchArguments;
bool gRelaunchRequested = false;

namespace {

// What the next element is taken as. Relaunch is never left, so a later "--" or option name
// belongs to the product.
enum class ParseState { ExpectOption, SkuValue, ServerValue, AffinityValue, Relaunch };

ParseState NextStateForOption(const std::string& inElement)
{
    if (inElement == "--product-sku") return ParseState::SkuValue;
    if (inElement == "--server") return ParseState::ServerValue;
    if (inElement == "--affinity") return ParseState::AffinityValue;
    if (inElement == "--") return ParseState::Relaunch;
    return ParseState::ExpectOption; // anything else is ignored
}

} // namespace

std::optional<CommandLineOptions> ParseArguments(const std::vector<std::string>& inArguments,
                                                 std::vector<std::string>& outRelaunch)
{
    CommandLineOptions options;
    ParseState state = ParseState::ExpectOption;
    for (const std::string& element : inArguments) {
        switch (state) {
        case ParseState::ExpectOption:
            state = NextStateForOption(element);
            continue;
        // A value is taken as it stands, even if it looks like an option: "--server --affinity x"
        // sets server to "--affinity", and x is then ignored. A repeated option keeps its last
        // value.
        case ParseState::SkuValue:
            options.sku = element;
            break;
        case ParseState::ServerValue:
            options.server = element;
            break;
        case ParseState::AffinityValue:
            options.affinity = element;
            break;
        case ParseState::Relaunch:
            outRelaunch.push_back(element);
            continue;
        }
        state = ParseState::ExpectOption;
    }
    // Ending in a value state means the last option had no value; ending right after "--" is
    // accepted and adds nothing to outRelaunch.
    const bool complete = state == ParseState::ExpectOption || state == ParseState::Relaunch;
    if (!complete || options.sku.empty()) {
        return std::nullopt;
    }
    return options;
}

void PrintUsage(std::ostream& ioOut)
{
    ioOut << "Usage: updater --product-sku SKU [--server URL] [--affinity AFFINITY] "
             "[-- RELAUNCH_ARG [RELAUNCH_ARG ...]]"
          << std::endl;
    ioOut << "Example: updater --product-sku myproduct --affinity staging -- "
             "\"/Application/Corvane/My Product.app\" myarg1 myarg2"
          << std::endl;
}

CommandLineOptions ParseCommandLine()
{
    std::vector<std::string> arguments = Platform::ProcessArguments();
    if (!arguments.empty()) {
        arguments.erase(arguments.begin()); // the program path
    }
    const std::optional<CommandLineOptions> options = ParseArguments(arguments, gRelaunchArguments);
    if (!options) {
        Platform::AttachParentConsole(); // a window program: show the usage in the prompt that started it
        PrintUsage(std::cout);
        EndWithoutRelaunch(1); // at once: no window exists yet
    }
    // Never reached without options, since EndWithoutRelaunch does not return.
    return *options;
}

// Call it once per run: each failed outcome appends the flag again.
void RecordOutcome(bool inRelaunch, bool inUpdateSucceeded)
{
    gRelaunchRequested = inRelaunch;
    if (!inUpdateSucceeded) {
        gRelaunchArguments.push_back(kDisableAutoUpdate);
    }
}

std::string RelaunchExecutablePath(const std::string& inFirstElement)
{
    // Each end is tested by itself, so a lone quote goes too; an element of just one quote becomes
    // empty, which the second empty test covers.
    std::string path = inFirstElement;
    if (!path.empty() && path.front() == '"') {
        path.erase(0, 1);
    }
    if (!path.empty() && path.back() == '"') {
        path.pop_back();
    }
    return path;
}

namespace {

void CloseLog()
{
    CSingleton<CLog>::Instance();
    CSingleton<CLog>::Destroy();
}

[[noreturn]] void FlushAndEnd(int inExitCode)
{
    std::cout.flush();
    std::fflush(nullptr);
    Platform::EndProcessNow(inExitCode);
}

} // namespace

int RelaunchProduct(bool inCloseLog)
{
    if (gRelaunchRequested && !gRelaunchArguments.empty()) {
        // Only the path loses its quotes; the arguments are passed on whole, with the first
        // element as it was given.
        Platform::ReplaceProcess(RelaunchExecutablePath(gRelaunchArguments.front()), gRelaunchArguments);
        return 1; // the product could not be started
    }
    if (inCloseLog) {
        CloseLog();
    }
    return 0;
}

void RelaunchProductAndExit(bool inCloseLog)
{
    FlushAndEnd(RelaunchProduct(inCloseLog));
}

void EndWithoutRelaunch(int inExitCode, bool inCloseLog)
{
    if (inCloseLog) {
        CloseLog();
    }
    FlushAndEnd(inExitCode);
}

} // namespace Corvane::Updater
