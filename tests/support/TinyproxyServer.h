#pragma once

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// A real tinyproxy on a free port of 127.0.0.1, started by the constructor
// and stopped by the destructor (Linux only). It connects onwards from
// kOutgoingAddress, so a server's log tells proxied requests from direct ones.
class TinyproxyServer
{
public:
    static constexpr const char* kOutgoingAddress = "127.0.0.2";

    struct Options {
        // When not empty, the proxy asks for these credentials (Basic).
        std::string user;
        std::string password;
    };

    explicit TinyproxyServer(const Options& inOptions = Options());
    ~TinyproxyServer();
    TinyproxyServer(const TinyproxyServer&) = delete;
    TinyproxyServer& operator=(const TinyproxyServer&) = delete;

    std::uint16_t Port() const { return mPort; }
    // "http://[inCredentials@]127.0.0.1:port", as a proxy variable holds it.
    std::string Url(const std::string& inCredentials = "") const;

    // The request lines received so far ("GET http://h:p/x HTTP/1.1",
    // "CONNECT h:p HTTP/1.1"), in order. Waits a little for at least inAtLeast.
    std::vector<std::string> Requests(std::size_t inAtLeast = 0) const;

private:
    TempDir mFolder;
    std::uint16_t mPort = 0;
    std::unique_ptr<RunningProgram> mProgram;
};

} // namespace TestSupport
