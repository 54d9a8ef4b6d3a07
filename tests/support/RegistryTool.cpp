#include "tests/support/RegistryTool.h"

#include "platform/Environment.h"
#include "platform/ProcessStart.h"

#include <chrono>
#include <iostream>
#include <thread>

namespace TestSupport {

namespace {

// On a busy machine Wine now and then fails to start a program at all: a
// failed start (never an exit code) is tried again, a little later each time.
constexpr int kStartAttempts = 4;
constexpr std::chrono::milliseconds kRetryPause{250};

} // namespace

std::optional<int> RunRegistryTool(const std::vector<std::string>& inArguments)
{
    using namespace Corvane::Platform;
    std::string root;
    GetEnvironmentValue("SystemRoot", root);
    std::vector<std::string> line{"reg"};
    line.insert(line.end(), inArguments.begin(), inArguments.end());
    for (int attempt = 1;; ++attempt) {
        const StartOutcome outcome = StartAndWait(root + "\\system32\\reg.exe", line, StartMode::AsCaller);
        if (outcome.failure == StartFailure::None || attempt == kStartAttempts) {
            if (outcome.failure != StartFailure::None) {
                std::cerr << "reg.exe did not start: " << outcome.systemCode << " " << outcome.message << "\n";
            }
            return outcome.exitCode;
        }
        std::cerr << "reg.exe did not start (" << outcome.systemCode << " " << outcome.message
                  << "), trying again\n";
        std::this_thread::sleep_for(kRetryPause * attempt);
    }
}

} // namespace TestSupport
