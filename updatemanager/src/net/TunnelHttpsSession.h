#pragma once

#include "updatemanager/src/net/ProxyServer.h"

#include <Poco/Net/HTTPSClientSession.h>

namespace Corvane::UpdateManager {

// An HTTPS session that reaches its server through a CONNECT tunnel of an
// HTTP proxy. TLS runs inside the tunnel with the server's host name, so the
// server's certificate is verified as on a direct connection and the proxy
// sees no plain text. The proxy's credentials go with the CONNECT only; a 407
// (or 401) answer raises ProxyAuthenticationRequired. Driven by one thread, as any session.
class TunnelHttpsSession : public ::Poco::Net::HTTPSClientSession
{
public:
    TunnelHttpsSession(const std::string& inHost, ::Poco::UInt16 inPort, const ProxyServer& inProxy);

protected:
    // The library connects to the proxy's address; the tunnel starts there.
    void connect(const ::Poco::Net::SocketAddress& inProxyAddress) override;
    // Requests inside the tunnel are those of a direct connection.
    std::string proxyRequestPrefix() const override;
    void proxyAuthenticate(::Poco::Net::HTTPRequest& ioRequest) override;

private:
    ::Poco::Net::StreamSocket OpenTunnel(const ::Poco::Net::SocketAddress& inProxyAddress);

    ::Poco::Net::Context::Ptr mContext; // the session's own: the default client context
    ProxyServer mProxy;
};

} // namespace Corvane::UpdateManager
