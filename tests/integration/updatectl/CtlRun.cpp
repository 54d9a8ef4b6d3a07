/*
 * Runs a command through a small shell wrapper so that standard output and error output land in
 * two files of the given folder, lets the caller act on the running program, then reads both files
 * back once the wait is over.
 */
#include "tests/integration/updatectl/CtlRun.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <boost/algorithm/string/erase.hpp>

namespace UpdatectlTests {

namespace {

std::string WithoutCarriageReturns(const boost::filesystem::path& inFile)
{
    return boost::erase_all_copy(TestSupport::ReadFile(inFile), "\r");
}

} // namespace

CtlOutcome RunCapturing(const Arguments& inCommand, const Environment& inEnvironment,
                        const boost::filesystem::path& inFolder, const WhileRunning& inWhileRunning)
{
    const boost::filesystem::path out = inFolder / "ctl-out.txt";
    const boost::filesystem::path err = inFolder / "ctl-err.txt";
    // The shell sends standard output to its own file; the rest goes to err.
    Arguments command = {"/bin/sh", "-c", "exec \"$@\" >\"$CTL_OUT\"", "sh"};
    // The words after "sh" become "$@", so the shell passes them on without splitting or expanding
    // them. exec puts the program in the shell's place, so the exit code waited for is its own.
    command.insert(command.end(), inCommand.begin(), inCommand.end());
    Environment environment = inEnvironment;
    environment.emplace_back("CTL_OUT", out.string());
    TestSupport::RunningProgram program(command, environment, err.string());
    if (inWhileRunning) {
        inWhileRunning(program);
    }
    CtlOutcome outcome;
    outcome.exitCode = program.Wait(kCtlTimeoutMs);
    outcome.out = WithoutCarriageReturns(out);
    outcome.err = WithoutCarriageReturns(err);
    return outcome;
}

} // namespace UpdatectlTests
