#include "tests/support/NginxServer.h"

#include "tests/support/TempDir.h"

#include <Poco/Base64Encoder.h>
#include <Poco/SHA1Engine.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <boost/property_tree/json_parser.hpp>

#include <chrono>
#include <sstream>
#include <thread>

namespace fs = boost::filesystem;

namespace TestSupport {

std::uint16_t FreePort(const std::string& inAddress)
{
    Poco::Net::ServerSocket socket(Poco::Net::SocketAddress(inAddress, 0));
    return socket.address().port();
}

std::vector<std::uint16_t> FreePorts(const std::string& inAddress, std::size_t inCount)
{
    std::vector<std::unique_ptr<Poco::Net::ServerSocket>> held;
    std::vector<std::uint16_t> ports;
    for (std::size_t i = 0; i < inCount; ++i) {
        held.push_back(std::make_unique<Poco::Net::ServerSocket>(Poco::Net::SocketAddress(inAddress, 0)));
        ports.push_back(held.back()->address().port());
    }
    return ports;
}

bool WaitForPort(const std::string& inAddress, std::uint16_t inPort, int inTimeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(inTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        try {
            Poco::Net::StreamSocket socket;
            socket.connect(Poco::Net::SocketAddress(inAddress, inPort), Poco::Timespan(0, 200000));
            return true;
        } catch (const Poco::Exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return false;
}

NginxServer::NginxServer(const fs::path& inRoot, const Options& inOptions)
    : mAddress(inOptions.address)
    , mRunning(Start(inRoot, inOptions))
{
}

NginxServer::~NginxServer() = default;

std::string NginxServer::HttpUrl(const std::string& inPath) const
{
    return "http://" + mAddress + ":" + std::to_string(mPorts.http) + inPath;
}

std::string NginxServer::HttpsUrl(const std::string& inPath, const std::string& inHost) const
{
    return "https://" + inHost + ":" + std::to_string(mPorts.https) + inPath;
}

std::vector<boost::property_tree::ptree> NginxServer::Requests(std::size_t inAtLeast) const
{
    const fs::path log = mPrefix / "logs" / "requests.log";
    for (int i = 0; i < 100 && ReadLines(log).size() < inAtLeast; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<boost::property_tree::ptree> requests;
    for (const std::string& line : ReadLines(log)) {
        std::istringstream json(line);
        boost::property_tree::ptree request;
        boost::property_tree::read_json(json, request);
        requests.push_back(request);
    }
    return requests;
}

// nginx's "{SHA}" scheme: base64 of the password's SHA-1.
void NginxServer::AddUser(const std::string& inUser, const std::string& inPassword)
{
    Poco::SHA1Engine sha1;
    sha1.update(inPassword);
    const Poco::DigestEngine::Digest& digest = sha1.digest();
    std::ostringstream encoded;
    Poco::Base64Encoder base64(encoded);
    base64.write(reinterpret_cast<const char*>(digest.data()), static_cast<std::streamsize>(digest.size()));
    base64.close();
    const fs::path file = mPrefix / "htpasswd";
    WriteFile(file, ReadFile(file) + inUser + ":{SHA}" + encoded.str() + "\n");
}

} // namespace TestSupport
