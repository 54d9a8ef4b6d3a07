#include "tests/support/XvfbServer.h"

#include <boost/filesystem/operations.hpp>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = boost::filesystem;

namespace TestSupport {

namespace {

// Reads the display number Xvfb writes once it listens, up to a newline;
// empty when it ends or says nothing within inTimeoutMs.
std::string ReadDisplayNumber(int inFd, int inTimeoutMs)
{
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(inTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{inFd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (poll(&ready, 1, static_cast<int>(std::max<long long>(1, left.count()))) <= 0) {
            continue;
        }
        char c = 0;
        if (read(inFd, &c, 1) != 1) {
            return {};
        }
        if (c == '\n') {
            return number;
        }
        number += c;
    }
    return {};
}

} // namespace

// Xvfb takes the first free display itself (-displayfd) and says which once it
// listens: test programs starting side by side never pick the same one.
XvfbServer::XvfbServer()
{
    int fds[2];
    if (pipe(fds) != 0) {
        throw std::runtime_error("no pipe for Xvfb's display number");
    }
    mPid = fork();
    if (mPid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-noreset", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    const std::string number = mPid > 0 ? ReadDisplayNumber(fds[0], 30000) : std::string();
    close(fds[0]);
    if (number.empty()) {
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
        throw std::runtime_error("Xvfb did not start");
    }
    mDisplay = ":" + number;
}

XvfbServer::~XvfbServer()
{
    if (mPid > 0) {
        kill(mPid, SIGTERM);
        int status = 0;
        waitpid(mPid, &status, 0);
    }
}

std::string XvfbServer::Run(const std::string& inCommand) const
{
    const std::string command = "DISPLAY=" + mDisplay + " " + inCommand + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
        output += buffer;
    }
    pclose(pipe);
    return output;
}

std::optional<XvfbServer::Geometry> XvfbServer::FindWindow(const std::string& inTitle, int inTimeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(inTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        std::istringstream ids(Run("xdotool search --onlyvisible --name '^" + inTitle + "$'"));
        std::string id;
        if (ids >> id) {
            // Lines such as "X=262" from the shell form of the geometry.
            std::istringstream shell(Run("xdotool getwindowgeometry --shell " + id));
            Geometry geometry;
            for (std::string line; std::getline(shell, line);) {
                const std::size_t equals = line.find('=');
                const std::string key = line.substr(0, equals);
                const int value = equals == std::string::npos ? 0 : std::atoi(line.c_str() + equals + 1);
                if (key == "X") geometry.x = value;
                if (key == "Y") geometry.y = value;
                if (key == "WIDTH") geometry.width = value;
                if (key == "HEIGHT") geometry.height = value;
            }
            return geometry;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

bool XvfbServer::Click(int inX, int inY) const
{
    // --sync: the click waits until the pointer is seen at the place.
    Run("xdotool mousemove --sync " + std::to_string(inX) + " " + std::to_string(inY) + " click 1");
    return true;
}

bool XvfbServer::Screenshot(const fs::path& inPng) const
{
    fs::create_directories(inPng.parent_path());
    Run("import -window root '" + inPng.string() + "'");
    return fs::exists(inPng);
}

} // namespace TestSupport
