// NginxServer in the Windows test programs under Wine: they cannot start the
// Linux nginx, so they ask the nginx broker that scripts/test-windows.sh runs
// on the Linux side (address in UPDATER_NGINX_BROKER) for one. The Linux
// folders it uses are reached through Wine's drive Z:, the file system's root.
#include "tests/support/NginxServer.h"

#include "tests/support/NginxBrokerProtocol.h"

#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/SocketStream.h>
#include <Poco/Net/StreamSocket.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace fs = boost::filesystem;

namespace TestSupport {

namespace {

// A Linux path as this program sees it.
fs::path ThroughDriveZ(const std::string& inLinuxPath)
{
    return fs::path("Z:" + inLinuxPath);
}

} // namespace

const fs::path& TestCertificates()
{
    static const fs::path sPath = [] {
        const char* shared = std::getenv("UPDATER_TEST_PKI");
        if (shared == nullptr || *shared == '\0') {
            throw std::runtime_error("UPDATER_TEST_PKI is not set (ctest sets it; the make_test_pki test makes it)");
        }
        return *shared == '/' ? ThroughDriveZ(shared) : fs::path(shared);
    }();
    return sPath;
}

std::shared_ptr<void> NginxServer::Start(const fs::path& inRoot, const Options& inOptions)
{
    const char* broker = std::getenv("UPDATER_NGINX_BROKER");
    if (broker == nullptr || *broker == '\0') {
        throw std::runtime_error("UPDATER_NGINX_BROKER is not set: under Wine the tests get nginx from the broker "
                                 "that scripts/test-windows.sh starts");
    }
    auto connection = std::make_shared<Poco::Net::StreamSocket>(Poco::Net::SocketAddress(broker));
    Poco::Net::SocketStream stream(*connection);
    stream << NginxBrokerProtocol::Encode(NginxBrokerProtocol::Request{inRoot.string(), inOptions}) << std::flush;
    std::string line;
    if (!std::getline(stream, line)) {
        throw std::runtime_error("the nginx broker at " + std::string(broker) + " did not answer");
    }
    const NginxBrokerProtocol::Reply reply = NginxBrokerProtocol::DecodeReply(line);
    if (!reply.error.empty()) {
        throw std::runtime_error("the nginx broker could not start nginx: " + reply.error);
    }
    mPorts = reply.ports;
    mPrefix = ThroughDriveZ(reply.folder);
    return connection; // closing it stops that nginx
}

} // namespace TestSupport
