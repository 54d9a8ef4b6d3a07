#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// A real nginx serving a folder over HTTP and HTTPS on free ports of one
// address, started by the constructor and stopped by the destructor.
// HTTPS listens three times: with a certificate for localhost from the test
// CA, one for another host name from the test CA, and one from an untrusted CA.
// Every request is logged as one JSON object (see Requests).
// On Linux nginx is a child process; the Windows test programs, under Wine,
// ask the nginx broker on the Linux side for one (see NginxBroker).
class NginxServer
{
public:
    struct Options {
        std::string address = "127.0.0.1";
        // Folder made by make-test-certs.sh; empty for plain HTTP only.
        boost::filesystem::path certificates;
        // Request headers to record, as nginx variable names (e.g. "http_x_affinity").
        std::vector<std::string> recordedHeaders;
        // Extra nginx directives for the server blocks.
        std::string extraDirectives;
    };

    NginxServer(const boost::filesystem::path& inRoot, const Options& inOptions);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    std::uint16_t HttpPort() const { return mPorts.http; }
    std::uint16_t HttpsPort() const { return mPorts.https; }
    std::uint16_t OtherHostPort() const { return mPorts.otherHost; }
    std::uint16_t UntrustedPort() const { return mPorts.untrusted; }

    // "http://address:port" + inPath.
    std::string HttpUrl(const std::string& inPath) const;
    std::string HttpsUrl(const std::string& inPath, const std::string& inHost = "localhost") const;

    // The requests served so far: method, uri, range, authorization, status
    // and each recorded header under its variable name.
    // Waits a little for at least inAtLeast of them, as nginx logs after replying.
    std::vector<boost::property_tree::ptree> Requests(std::size_t inAtLeast = 0) const;

    // Writes an htpasswd entry so that /private/ asks for these credentials.
    void AddUser(const std::string& inUser, const std::string& inPassword);

    // The ports a started nginx listens on (0: not listening).
    struct Ports {
        std::uint16_t http = 0;
        std::uint16_t https = 0;
        std::uint16_t otherHost = 0;
        std::uint16_t untrusted = 0;
    };
    const Ports& ListeningPorts() const { return mPorts; }
    // The folder of the server's configuration, logs and htpasswd.
    const boost::filesystem::path& Folder() const { return mPrefix; }

private:
    // Starts nginx, sets mPorts and mPrefix (the folder of its configuration,
    // logs and htpasswd) and returns what keeps it running: released, nginx
    // stops and the folder goes.
    std::shared_ptr<void> Start(const boost::filesystem::path& inRoot, const Options& inOptions);
    // One try of Start on ports found free: nginx's process id once it holds
    // them all, 0 when it ended first (a port taken meanwhile).
    int StartOnFreePorts(const boost::filesystem::path& inRoot, const Options& inOptions);

    std::string mAddress;
    Ports mPorts;
    boost::filesystem::path mPrefix;
    std::shared_ptr<void> mRunning;
};

// A free TCP port on the address, as the system hands it out.
std::uint16_t FreePort(const std::string& inAddress);
// N ports free at once: all different, as N calls of FreePort need not be.
std::vector<std::uint16_t> FreePorts(const std::string& inAddress, std::size_t inCount);

// Waits until something accepts connections on the address and port.
bool WaitForPort(const std::string& inAddress, std::uint16_t inPort, int inTimeoutMs);

// The test PKI of make-test-certs.sh: the one UPDATER_TEST_PKI names (made
// once per test run), else, on Linux, one made for this program.
const boost::filesystem::path& TestCertificates();

} // namespace TestSupport
