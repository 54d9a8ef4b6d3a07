#pragma once

#include "tests/support/NginxServer.h"

#include <string>

namespace TestSupport::NginxBrokerProtocol {

// What a Windows test program under Wine and the nginx broker on Linux say
// over one connection: the program sends a Request line, the broker starts
// an nginx and answers a Reply line, and stops that nginx when the
// connection closes. Each line is one JSON object; paths are as the sender
// sees them.

struct Request {
    std::string root;
    NginxServer::Options options;
};

struct Reply {
    NginxServer::Ports ports;
    std::string folder; // the server's Folder()
    std::string error; // empty when the server runs
};

std::string Encode(const Request& inRequest);
std::string Encode(const Reply& inReply);
// Both throw std::runtime_error for a line that is not such a message.
Request DecodeRequest(const std::string& inLine);
Reply DecodeReply(const std::string& inLine);

} // namespace TestSupport::NginxBrokerProtocol
