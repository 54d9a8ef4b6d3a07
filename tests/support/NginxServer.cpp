#include "tests/support/NginxServer.h"

#include "tests/support/TempDir.h"

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/json_parser.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = boost::filesystem;

namespace TestSupport {

std::uint16_t FreePort(const std::string& inAddress)
{
    Poco::Net::ServerSocket socket(Poco::Net::SocketAddress(inAddress, 0));
    return socket.address().port();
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

const fs::path& TestCertificates()
{
    static const char* sShared = std::getenv("UPDATER_TEST_PKI");
    static const fs::path sSharedPath = sShared ? fs::path(sShared) : fs::path();
    if (!sSharedPath.empty() && fs::exists(sSharedPath / "ca.pem")) {
        return sSharedPath;
    }
    static TempDir sFolder;
    static const bool sMade = [] {
        const std::string command = "bash '" FIXTURES_DIR "/make-test-certs.sh' '" + sFolder.Path().string() + "'";
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error("cannot make the test certificates");
        }
        return true;
    }();
    (void)sMade;
    return sFolder.Path();
}

NginxServer::NginxServer(const fs::path& inRoot, const Options& inOptions)
    : mRoot(inRoot)
    , mPrefix(fs::temp_directory_path() / fs::unique_path("updater-nginx-%%%%-%%%%"))
    , mAddress(inOptions.address)
{
    fs::create_directories(mPrefix / "logs");
    mHttpPort = FreePort(mAddress);
    if (!inOptions.certificates.empty()) {
        mHttpsPort = FreePort(mAddress);
        mOtherHostPort = FreePort(mAddress);
        mUntrustedPort = FreePort(mAddress);
    }
    WriteFile(mPrefix / "htpasswd", "");
    WriteFile(mPrefix / "nginx.conf", Config(inOptions));
    Start();
}

NginxServer::~NginxServer()
{
    if (mPid > 0) {
        kill(mPid, SIGTERM);
        int status = 0;
        waitpid(mPid, &status, 0);
    }
    boost::system::error_code ignored;
    fs::remove_all(mPrefix, ignored);
}

std::string NginxServer::Config(const Options& inOptions) const
{
    std::ostringstream headers;
    for (const std::string& header : inOptions.recordedHeaders) {
        headers << ",\"" << header << "\":\"$" << header << "\"";
    }
    const std::string server = "  root " + mRoot.string() + ";\n"
        "  access_log " + (mPrefix / "logs/requests.log").string() + " probe;\n"
        "  location /private/ { auth_basic \"test\"; auth_basic_user_file " + (mPrefix / "htpasswd").string() + "; }\n"
        + inOptions.extraDirectives + "\n";
    auto tlsServer = [&](std::uint16_t inPort, const std::string& inName) {
        const fs::path certs = inOptions.certificates;
        return "server {\n  listen " + mAddress + ":" + std::to_string(inPort) + " ssl;\n"
               "  ssl_certificate " + (certs / (inName + ".pem")).string() + ";\n"
               "  ssl_certificate_key " + (certs / (inName + ".key")).string() + ";\n" + server + "}\n";
    };
    std::ostringstream config;
    config << "daemon off;\nworker_processes 1;\npid " << (mPrefix / "nginx.pid").string() << ";\n"
           << "error_log " << (mPrefix / "logs/error.log").string() << " warn;\n"
           << "events { worker_connections 64; }\n"
           << "http {\n  default_type application/octet-stream;\n"
           << "  log_format probe escape=json '{\"method\":\"$request_method\",\"uri\":\"$request_uri\","
              "\"range\":\"$http_range\",\"authorization\":\"$http_authorization\",\"status\":\"$status\""
           << headers.str() << "}';\n"
           << "  client_body_temp_path " << (mPrefix / "tmp").string() << ";\n"
           << "  server {\n  listen " << mAddress << ":" << mHttpPort << ";\n" << server << "}\n";
    if (!inOptions.certificates.empty()) {
        config << tlsServer(mHttpsPort, mAddress == "127.0.0.1" ? "localhost" : "testhost")
               << tlsServer(mOtherHostPort, "otherhost") << tlsServer(mUntrustedPort, "rogue");
    }
    config << "}\n";
    return config.str();
}

void NginxServer::Start()
{
    const std::string prefix = mPrefix.string() + "/";
    const std::string config = (mPrefix / "nginx.conf").string();
    mPid = fork();
    if (mPid == 0) {
        execlp("nginx", "nginx", "-p", prefix.c_str(), "-c", config.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    for (const std::uint16_t port : {mHttpPort, mHttpsPort, mOtherHostPort, mUntrustedPort}) {
        if (port != 0 && !WaitForPort(mAddress, port, 10000)) {
            throw std::runtime_error("nginx did not start: " + ReadFile(mPrefix / "logs/error.log"));
        }
    }
}

std::string NginxServer::HttpUrl(const std::string& inPath) const
{
    return "http://" + mAddress + ":" + std::to_string(mHttpPort) + inPath;
}

std::string NginxServer::HttpsUrl(const std::string& inPath, const std::string& inHost) const
{
    return "https://" + inHost + ":" + std::to_string(mHttpsPort) + inPath;
}

std::vector<boost::property_tree::ptree> NginxServer::Requests(std::size_t inAtLeast) const
{
    const fs::path log = mPrefix / "logs/requests.log";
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

void NginxServer::AddUser(const std::string& inUser, const std::string& inPassword)
{
    const std::string command = "openssl passwd -5 '" + inPassword + "'";
    FILE* pipe = popen(command.c_str(), "r");
    char hash[256] = {};
    if (pipe == nullptr || std::fgets(hash, sizeof(hash), pipe) == nullptr) {
        throw std::runtime_error("openssl passwd failed");
    }
    pclose(pipe);
    WriteFile(mPrefix / "htpasswd", ReadFile(mPrefix / "htpasswd") + inUser + ":" + hash);
}

} // namespace TestSupport
