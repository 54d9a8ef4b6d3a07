#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

struct ChildResult {
    int exitCode = -1; // -1 when the child did not exit normally
    std::string output; // what it wrote to standard output
};

// Runs a program with its arguments (program path first) and waits for it.
ChildResult RunProgram(const std::vector<std::string>& inArguments);

// Runs a function in a forked child; its return value is the exit code.
ChildResult RunInChild(const std::function<int()>& inBody);

// Ends a process by its id (SIGKILL); true when it existed.
bool KillProcess(int inPid);

// A command prefix that runs a program without the superuser's licence to
// ignore file permissions (empty when the tests do not run as root), so that
// a read-only folder is read-only for it too.
std::vector<std::string> WithoutFileAccessOverride();

// A program running in the background with extra environment variables, its
// standard output and error going to a file. Killed if still running when dropped.
class RunningProgram
{
public:
    RunningProgram(const std::vector<std::string>& inArguments,
                   const std::vector<std::pair<std::string, std::string>>& inEnvironment,
                   const std::string& inOutputFile);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // The exit code, or -1 when it did not exit normally within the time.
    int Wait(int inTimeoutMs);
    // True once Wait has seen the program end.
    bool Ended() const { return mDone; }
    // Sends a signal to the program, if it is still running.
    void Signal(int inSignal);

private:
    int mPid = -1;
    bool mDone = false;
    int mExitCode = -1;
};

} // namespace TestSupport
