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

// A program file its owner cannot execute is made executable: downloads are
// written without that permission. 0 when it needs no change.
mode_t WithOwnerExecute(const struct stat& inInfo)
{
    const bool lacks = S_ISREG(inInfo.st_mode) && (inInfo.st_mode & S_IXUSR) == 0;
    return lacks ? (inInfo.st_mode & 07777) | S_IXUSR : 0;
}

void GrantOwnerExecute(const std::string& inPath)
{
    struct stat info {};
    if (stat(inPath.c_str(), &info) == 0 && WithOwnerExecute(info) != 0) {
        chmod(inPath.c_str(), WithOwnerExecute(info));
    }
}

void GrantOwnerExecute(int inDescriptor)
{
    struct stat info {};
    if (fstat(inDescriptor, &info) == 0 && WithOwnerExecute(info) != 0) {
        fchmod(inDescriptor, WithOwnerExecute(info));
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

// posix_spawn reports a program that cannot be started as an error.
StartOutcome StartSpawned(const char* inPath, const posix_spawn_file_actions_t* inActions,
                          const std::vector<std::string>& inArguments)
{
    Posix::ReceivedArguments received(inArguments);
    pid_t child = 0;
    const int error = posix_spawn(&child, inPath, inActions, nullptr, received.Vector(), environ);
    if (error != 0) {
        return Failed(error);
    }
    StartOutcome outcome;
    outcome.exitCode = WaitForExit(child);
    return outcome;
}

// Hands one descriptor on to the started program: a duplicate onto itself
// clears its close-on-exec flag in the child only.
class KeptDescriptor
{
public:
    explicit KeptDescriptor(int inDescriptor)
    {
        posix_spawn_file_actions_init(&mActions);
        posix_spawn_file_actions_adddup2(&mActions, inDescriptor, inDescriptor);
    }
    ~KeptDescriptor() { posix_spawn_file_actions_destroy(&mActions); }
    KeptDescriptor(const KeptDescriptor&) = delete;
    KeptDescriptor& operator=(const KeptDescriptor&) = delete;

    const posix_spawn_file_actions_t* Actions() const { return &mActions; }

private:
    posix_spawn_file_actions_t mActions{};
};

} // namespace

// POSIX has no elevation prompt: both modes start the program as the caller is.
StartOutcome StartAndWait(const std::string& inPath, const std::vector<std::string>& inArguments, StartMode)
{
    GrantOwnerExecute(inPath);
    return StartSpawned(inPath.c_str(), nullptr, inArguments);
}

// The child's own /proc/self/fd/N is the held descriptor it inherits: the
// bytes executed are those read through it, whatever the path names now.
StartOutcome StartAndWait(const HeldFile& inProgram, const std::vector<std::string>& inArguments, StartMode)
{
    if (!inProgram.IsOpen()) {
        return Failed(EBADF);
    }
    const int descriptor = static_cast<int>(inProgram.NativeHandle());
    GrantOwnerExecute(descriptor);
    const KeptDescriptor kept(descriptor);
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    return StartSpawned(self.c_str(), kept.Actions(), inArguments);
}

} // namespace Corvane::Platform
