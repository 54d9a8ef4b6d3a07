#include "tests/support/TinyproxyServer.h"

#include "tests/support/NginxServer.h"

#include <boost/filesystem/operations.hpp>

#include <signal.h>

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = boost::filesystem;

namespace TestSupport {

namespace {

constexpr const char* kRequestMark = "Request (file descriptor ";

std::string TinyproxyConfig(const fs::path& inFolder, std::uint16_t inPort, const TinyproxyServer::Options& inOptions)
{
    std::ostringstream config;
    config << "Port " << inPort << "\n"
           << "Listen 127.0.0.1\n"
           << "Bind " << TinyproxyServer::kOutgoingAddress << "\n"
           << "Allow 127.0.0.1\n"
           << "Timeout 60\n"
           << "MaxClients 16\n"
           << "LogLevel Connect\n"
           << "LogFile \"" << (inFolder / "proxy.log").string() << "\"\n"
           << "PidFile \"" << (inFolder / "proxy.pid").string() << "\"\n"
           << "DisableViaHeader Yes\n";
    if (!inOptions.user.empty()) {
        config << "BasicAuth " << inOptions.user << " " << inOptions.password << "\n";
    }
    return config.str();
}

} // namespace

TinyproxyServer::TinyproxyServer(const Options& inOptions)
    : mPort(FreePort("127.0.0.1"))
{
    const fs::path config = mFolder.Path() / "tinyproxy.conf";
    WriteFile(config, TinyproxyConfig(mFolder.Path(), mPort, inOptions));
    mProgram = std::make_unique<RunningProgram>(std::vector<std::string>{"/usr/bin/tinyproxy", "-d", "-c", config.string()},
                                                std::vector<std::pair<std::string, std::string>>{},
                                                (mFolder.Path() / "output.txt").string());
    if (!WaitForPort("127.0.0.1", mPort, 10000)) {
        throw std::runtime_error("tinyproxy did not start: " + ReadFile(mFolder.Path() / "output.txt"));
    }
}

TinyproxyServer::~TinyproxyServer()
{
    mProgram->Signal(SIGTERM);
    mProgram->Wait(10000);
}

std::string TinyproxyServer::Url(const std::string& inCredentials) const
{
    return "http://" + (inCredentials.empty() ? "" : inCredentials + "@") + "127.0.0.1:" + std::to_string(mPort);
}

std::vector<std::string> TinyproxyServer::Requests(std::size_t inAtLeast) const
{
    const fs::path log = mFolder.Path() / "proxy.log";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        std::vector<std::string> requests;
        if (fs::exists(log)) {
            for (const std::string& line : ReadLines(log)) {
                const std::size_t mark = line.find(kRequestMark);
                const std::size_t text = mark == std::string::npos ? mark : line.find(": ", mark);
                if (text != std::string::npos) {
                    requests.push_back(line.substr(text + 2));
                }
            }
        }
        if (requests.size() >= inAtLeast || std::chrono::steady_clock::now() >= deadline) {
            return requests;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace TestSupport
