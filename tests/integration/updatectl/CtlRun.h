// Runs of the real updatectl (the Linux program, or the Windows one under
// Wine) with its standard output and error apart. On the test's thread.
#pragma once

#include <boost/filesystem/path.hpp>

#include <functional>

#include <string>
#include <utility>
#include <vector>

namespace TestSupport {
class RunningProgram;
}

namespace UpdatectlTests {

using Arguments = std::vector<std::string>;
using Environment = std::vector<std::pair<std::string, std::string>>;

constexpr int kCtlTimeoutMs = 60000;

struct CtlOutcome {
    int exitCode = -1; // -1 when it did not end in time
    std::string out;   // "\r" dropped: the Windows program writes "\r\n"
    std::string err;

    // The first line of the error output, without its end.
    std::string FirstErrorLine() const { return err.substr(0, err.find('\n')); }
};

// Called once the program has started, before waiting for its end.
using WhileRunning = std::function<void(TestSupport::RunningProgram& ioProgram)>;

// Runs inCommand (a program path first) with extra environment; its outputs
// go through files in inFolder.
CtlOutcome RunCapturing(const Arguments& inCommand, const Environment& inEnvironment,
                        const boost::filesystem::path& inFolder, const WhileRunning& inWhileRunning = {});

} // namespace UpdatectlTests
