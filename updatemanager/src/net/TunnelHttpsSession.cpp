/*
 * Reaches an HTTPS server through an HTTP proxy by letting the base class dial the proxy and
 * replacing its connect step. A plain helper session sends the CONNECT, hands over its socket once
 * the proxy answers 200, and TLS then starts on that same socket. The last two overrides keep
 * proxy details out of the requests sent inside the tunnel.
 */
#include "updatemanager/src/net/TunnelHttpsSession.h"

#include "updatemanager/src/net/ProxyAuthenticationRequired.h"

#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/Net/SecureStreamSocket.h>

namespace Corvane::UpdateManager {

namespace {

std::string Authority(const std::string& inHost, ::Poco::UInt16 inPort)
{
    // A colon marks a bare IPv6 address, which needs brackets before a port can follow: "::1" and
    // 443 give "[::1]:443".
    const std::string host = inHost.find(':') != std::string::npos ? "[" + inHost + "]" : inHost;
    return host + ":" + std::to_string(inPort);
}

} // namespace

TunnelHttpsSession::TunnelHttpsSession(const std::string& inHost, ::Poco::UInt16 inPort, const ProxyServer& inProxy)
    : HTTPSClientSession(inHost, inPort, ::Poco::Net::SSLManager::instance().defaultClientContext())
    , mContext(::Poco::Net::SSLManager::instance().defaultClientContext())
    , mProxy(inProxy)
{
    // The base class learns the host and port only; the credentials stay in mProxy for OpenTunnel.
    ProxyConfig config;
    config.host = inProxy.host;
    config.port = inProxy.port;
    config.authMethod = PROXY_AUTH_NONE;
    setProxyConfig(config);
}

void TunnelHttpsSession::connect(const ::Poco::Net::SocketAddress& inProxyAddress)
{
    const ::Poco::Net::StreamSocket tunnel = OpenTunnel(inProxyAddress);
    attachSocket(::Poco::Net::SecureStreamSocket::attach(tunnel, getHost(), mContext));
}

::Poco::Net::StreamSocket TunnelHttpsSession::OpenTunnel(const ::Poco::Net::SocketAddress& inProxyAddress)
{
    ::Poco::Net::HTTPClientSession proxySession(inProxyAddress);
    // An empty configuration overrides a global proxy setting, so the CONNECT goes straight to
    // inProxyAddress.
    proxySession.setProxyConfig(ProxyConfig());
    proxySession.setTimeout(getTimeout());
    proxySession.setKeepAlive(true);
    const std::string authority = Authority(getHost(), getPort());
    ::Poco::Net::HTTPRequest request(::Poco::Net::HTTPRequest::HTTP_CONNECT, authority,
                                     ::Poco::Net::HTTPMessage::HTTP_1_1);
    request.set("Host", authority);
    if (!mProxy.user.empty()) {
        ::Poco::Net::HTTPBasicCredentials(mProxy.user, mProxy.password).proxyAuthenticate(request);
    }
    proxySession.sendRequest(request);
    ::Poco::Net::HTTPResponse response;
    proxySession.receiveResponse(response);
    // Only the proxy answers a CONNECT: some send 401 for refused credentials.
    const int status = response.getStatus();
    if (status == ::Poco::Net::HTTPResponse::HTTP_PROXY_AUTHENTICATION_REQUIRED ||
        status == ::Poco::Net::HTTPResponse::HTTP_UNAUTHORIZED) {
        throw ProxyAuthenticationRequired(std::to_string(status) + " " + response.getReason());
    }
    if (status != ::Poco::Net::HTTPResponse::HTTP_OK) {
        throw ::Poco::Net::HTTPException("Cannot establish proxy connection",
                                         std::to_string(status) + " " + response.getReason());
    }
    // Detaching keeps the connection open when proxySession is destroyed on return.
    return proxySession.detachSocket();
}

std::string TunnelHttpsSession::proxyRequestPrefix() const
{
    return {};
}

// Adds nothing, since a header set here would travel through the tunnel to the server.
void TunnelHttpsSession::proxyAuthenticate(::Poco::Net::HTTPRequest&)
{
}

} // namespace Corvane::UpdateManager
