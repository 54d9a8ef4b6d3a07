#pragma once

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPSClientSession.h>

#include <ios>

namespace Corvane::UpdateManager {

// Reads a response body straight from the session into the caller's buffer.
// The library's body streams move data through a 4 KiB buffer of their own;
// for a body of known length that extra copy and the small reads cost more
// than the transfer itself on a fast link.
class DirectBodyReader
{
public:
    virtual ~DirectBodyReader() = default;
    // Bytes read, 0 at the end of the connection; throws on network errors.
    virtual int ReadBody(char* outBuffer, std::streamsize inLength) = 0;
    // Bytes the session has received but not handed out yet.
    virtual int Buffered() const = 0;
};

template <class Session>
class DirectBodySession : public Session, public DirectBodyReader
{
public:
    using Session::Session;

    int ReadBody(char* outBuffer, std::streamsize inLength) override
    {
        return this->read(outBuffer, inLength);
    }

    int Buffered() const override { return this->buffered(); }
};

using DirectHttpSession = DirectBodySession<::Poco::Net::HTTPClientSession>;
using DirectHttpsSession = DirectBodySession<::Poco::Net::HTTPSClientSession>;

} // namespace Corvane::UpdateManager
