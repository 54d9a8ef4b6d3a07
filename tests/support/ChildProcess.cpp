#include "tests/support/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <thread>

namespace TestSupport {

namespace {

ChildResult ForkAndCollect(const std::function<void()>& inChild)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return {};
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[1]);
        inChild();
        _exit(127);
    }
    close(pipeFds[1]);
    ChildResult result;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof(buffer))) > 0;) {
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace

ChildResult RunProgram(const std::vector<std::string>& inArguments)
{
    return ForkAndCollect([&inArguments] {
        std::vector<char*> argv;
        for (const std::string& argument : inArguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
    });
}

ChildResult RunInChild(const std::function<int()>& inBody)
{
    return ForkAndCollect([&inBody] {
        const int code = inBody();
        std::fflush(nullptr);
        _exit(code);
    });
}

bool KillProcess(int inPid)
{
    return inPid > 0 && kill(inPid, SIGKILL) == 0;
}

std::vector<std::string> WithoutFileAccessOverride()
{
    if (geteuid() != 0) {
        return {};
    }
    return {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"};
}

RunningProgram::RunningProgram(const std::vector<std::string>& inArguments,
                               const std::vector<std::pair<std::string, std::string>>& inEnvironment,
                               const std::string& inOutputFile)
{
    std::fflush(nullptr);
    mPid = fork();
    if (mPid == 0) {
        const int output = open(inOutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        for (const auto& [name, value] : inEnvironment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        for (const std::string& argument : inArguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
}

RunningProgram::~RunningProgram()
{
    if (mPid > 0 && !mDone) {
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }
}

void RunningProgram::Signal(int inSignal)
{
    if (mPid > 0 && !mDone) {
        kill(mPid, inSignal);
    }
}

int RunningProgram::Wait(int inTimeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(inTimeoutMs);
    while (!mDone && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) == mPid) {
            mDone = true;
            mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return mExitCode;
}

} // namespace TestSupport
