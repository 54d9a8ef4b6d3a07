#include "tests/support/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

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

} // namespace TestSupport
