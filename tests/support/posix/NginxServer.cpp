// NginxServer on Linux: nginx runs as a child process of the test program.
#include "tests/support/NginxServer.h"

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <boost/filesystem/operations.hpp>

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

namespace {

std::string NginxConfig(const fs::path& inRoot, const fs::path& inPrefix, const std::string& inAddress,
                   const NginxServer::Ports& inPorts, const NginxServer::Options& inOptions)
{
    std::ostringstream headers;
    for (const std::string& header : inOptions.recordedHeaders) {
        headers << ",\"" << header << "\":\"$" << header << "\"";
    }
    const std::string server = "  root " + inRoot.string() + ";\n"
        "  access_log " + (inPrefix / "logs/requests.log").string() + " probe;\n"
        "  location /private/ { auth_basic \"test\"; auth_basic_user_file " + (inPrefix / "htpasswd").string() + "; }\n"
        + inOptions.extraDirectives + "\n";
    auto tlsServer = [&](std::uint16_t inPort, const std::string& inName) {
        const fs::path certs = inOptions.certificates;
        return "server {\n  listen " + inAddress + ":" + std::to_string(inPort) + " ssl;\n"
               "  ssl_certificate " + (certs / (inName + ".pem")).string() + ";\n"
               "  ssl_certificate_key " + (certs / (inName + ".key")).string() + ";\n" + server + "}\n";
    };
    std::ostringstream config;
    // Started by root, nginx hands its workers to "nobody", who may not reach
    // the root (a test folder inside a private clone): keep them as root.
    if (geteuid() == 0) {
        config << "user root;\n";
    }
    config << "daemon off;\nworker_processes 1;\npid " << (inPrefix / "nginx.pid").string() << ";\n"
           << "error_log " << (inPrefix / "logs/error.log").string() << " warn;\n"
           << "events { worker_connections 64; }\n"
           << "http {\n  default_type application/octet-stream;\n"
           << "  log_format probe escape=json '{\"method\":\"$request_method\",\"uri\":\"$request_uri\","
              "\"range\":\"$http_range\",\"authorization\":\"$http_authorization\",\"status\":\"$status\""
           << headers.str() << "}';\n"
           << "  client_body_temp_path " << (inPrefix / "tmp").string() << ";\n"
           << "  server {\n  listen " << inAddress << ":" << inPorts.http << ";\n" << server << "}\n";
    if (!inOptions.certificates.empty()) {
        config << tlsServer(inPorts.https, inAddress == "127.0.0.1" ? "localhost" : "testhost")
               << tlsServer(inPorts.otherHost, "otherhost") << tlsServer(inPorts.untrusted, "rogue");
    }
    config << "}\n";
    return config.str();
}

// Stops nginx and removes its folder.
void Stop(pid_t inPid, const fs::path& inPrefix)
{
    if (inPid > 0) {
        kill(inPid, SIGTERM);
        int status = 0;
        waitpid(inPid, &status, 0);
    }
    boost::system::error_code ignored;
    fs::remove_all(inPrefix, ignored);
}

} // namespace

const fs::path& TestCertificates()
{
    static const char* sShared = std::getenv("UPDATER_TEST_PKI");
    static const fs::path sSharedPath = sShared ? fs::path(sShared) : fs::path();
    if (!sSharedPath.empty() && fs::exists(sSharedPath / "ca.pem")) {
        return sSharedPath;
    }
    static TempDir sFolder;
    static const bool sMade = [] {
        const std::string command = "bash '" + std::string(TestPaths::FixturesDir()) + "/make-test-certs.sh' '" + sFolder.Path().string() + "'";
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error("cannot make the test certificates");
        }
        return true;
    }();
    (void)sMade;
    return sFolder.Path();
}

// A port found free may be taken by another program before nginx binds it;
// nginx then ends (after its own retries) and is started again on other ports.
std::shared_ptr<void> NginxServer::Start(const fs::path& inRoot, const Options& inOptions)
{
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        const pid_t pid = StartOnFreePorts(inRoot, inOptions);
        if (pid > 0) {
            std::shared_ptr<void> running(nullptr, [pid, folder = mPrefix](void*) { Stop(pid, folder); });
            for (const std::uint16_t port : {mPorts.http, mPorts.https, mPorts.otherHost, mPorts.untrusted}) {
                if (port != 0 && !WaitForPort(mAddress, port, 10000)) {
                    throw std::runtime_error("nginx did not start: " + ReadFile(mPrefix / "logs/error.log"));
                }
            }
            return running;
        }
        const std::string log = ReadFile(mPrefix / "logs/error.log");
        Stop(0, mPrefix);
        if (attempt == kAttempts) {
            throw std::runtime_error("nginx did not start: " + log);
        }
    }
}

// nginx writes its pid file once it has bound every port.
int NginxServer::StartOnFreePorts(const fs::path& inRoot, const Options& inOptions)
{
    mPrefix = fs::temp_directory_path() / fs::unique_path("updater-nginx-%%%%-%%%%");
    fs::create_directories(mPrefix / "logs");
    if (inOptions.certificates.empty()) {
        mPorts.http = FreePort(mAddress);
    } else {
        const std::vector<std::uint16_t> ports = FreePorts(mAddress, 4);
        mPorts.http = ports[0];
        mPorts.https = ports[1];
        mPorts.otherHost = ports[2];
        mPorts.untrusted = ports[3];
    }
    WriteFile(mPrefix / "htpasswd", "");
    WriteFile(mPrefix / "nginx.conf", NginxConfig(inRoot, mPrefix, mAddress, mPorts, inOptions));

    const std::string prefix = mPrefix.string() + "/";
    const std::string config = (mPrefix / "nginx.conf").string();
    const pid_t pid = fork();
    if (pid == 0) {
        sigset_t none; // a caller may block signals that nginx must receive
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execlp("nginx", "nginx", "-p", prefix.c_str(), "-c", config.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(mPrefix / "nginx.pid")) {
            return pid;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Stop(pid, mPrefix);
    throw std::runtime_error("nginx wrote no pid file within 30 s");
}

} // namespace TestSupport
