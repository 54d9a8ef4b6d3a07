#include "platform/ProcessOverlay.h"

#include "platform/WindowsCommandLine.h"

#include <cerrno>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Corvane::Platform {

namespace {

// The argument vector the child receives, as Windows would hand it over.
class ReceivedArguments
{
public:
    explicit ReceivedArguments(const std::vector<std::string>& inArguments)
        : mArguments(SplitCommandLine(JoinCommandLine(inArguments)))
    {
        for (std::string& argument : mArguments) {
            mPointers.push_back(argument.data());
        }
        mPointers.push_back(nullptr);
    }

    char* const* Vector() { return mPointers.data(); }

private:
    std::vector<std::string> mArguments;
    std::vector<char*> mPointers;
};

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

} // namespace

void ReplaceProcess(const std::string& inPath, const std::vector<std::string>& inArguments)
{
    ReceivedArguments received(inArguments);
    execv(inPath.c_str(), received.Vector());
}

std::optional<int> SpawnAndWait(const std::string& inPath, const std::vector<std::string>& inArguments)
{
    GrantOwnerExecute(inPath);
    ReceivedArguments received(inArguments);
    pid_t child = 0;
    // posix_spawn reports a program that cannot be started as an error.
    if (posix_spawn(&child, inPath.c_str(), nullptr, nullptr, received.Vector(), environ) != 0) {
        return std::nullopt;
    }
    return WaitForExit(child);
}

} // namespace Corvane::Platform
