#include "platform/ProcessStart.h"

#include "platform/SystemError.h"
#include "platform/posix/ReceivedArguments.h"

#include <cerrno>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Corvane::Platform {

namespace {

void GrantOwnerExecute(const std::string& inPath)
{
    struct stat info {};
    if (stat(inPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR) == 0) {
        chmod(inPath.c_str(), (info.st_mode & 07777) | S_IXUSR);
    }
}

std::optional<int> WaitForExit(pid_t inChild)
{
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(inChild, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != inChild || !WIFEXITED(status)) {
        return std::nullopt;
    }
    return WEXITSTATUS(status);
}

StartOutcome Failed(int inError)
{
    StartOutcome outcome;
    outcome.failure = IsTransientFileError(inError) ? StartFailure::FileBusy : StartFailure::Other;
    outcome.systemCode = inError;
    outcome.message = SystemErrorText(inError);
    return outcome;
}

} // namespace

// POSIX has no elevation prompt: both modes start the program as the caller is.
StartOutcome StartAndWait(const std::string& inPath, const std::vector<std::string>& inArguments, StartMode)
{
    GrantOwnerExecute(inPath);
    Posix::ReceivedArguments received(inArguments);
    pid_t child = 0;
    // posix_spawn reports a program that cannot be started as an error.
    const int error = posix_spawn(&child, inPath.c_str(), nullptr, nullptr, received.Vector(), environ);
    if (error != 0) {
        return Failed(error);
    }
    StartOutcome outcome;
    outcome.exitCode = WaitForExit(child);
    return outcome;
}

} // namespace Corvane::Platform
