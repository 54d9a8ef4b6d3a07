#include "tests/support/XvfbServer.h"

#include <boost/filesystem/operations.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = boost::filesystem;

namespace TestSupport {

namespace {

bool DisplayInUse(int inNumber)
{
    return fs::exists("/tmp/.X11-unix/X" + std::to_string(inNumber)) ||
           fs::exists("/tmp/.X" + std::to_string(inNumber) + "-lock");
}

} // namespace

XvfbServer::XvfbServer()
{
    int number = 90 + static_cast<int>(getpid() % 500);
    while (DisplayInUse(number)) {
        ++number;
    }
    mDisplay = ":" + std::to_string(number);
    mPid = fork();
    if (mPid == 0) {
        execlp("Xvfb", "Xvfb", mDisplay.c_str(), "-screen", "0", "1024x768x24", "-noreset", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int i = 0; i < 200 && !fs::exists(socket); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (!fs::exists(socket)) {
        throw std::runtime_error("Xvfb did not start on " + mDisplay);
    }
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
