#include "tests/support/RewritingRelay.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/StreamCopier.h>
#include <Poco/String.h>
#include <Poco/URI.h>

#include <optional>
#include <set>
#include <sstream>

namespace TestSupport {

namespace {

using Poco::Net::HTTPResponse;

// Headers that belong to one hop, or that the relay sets itself.
bool IsHopHeader(const std::string& inName)
{
    static const std::set<std::string> names = {"connection", "keep-alive", "transfer-encoding", "content-length",
                                                "host", "proxy-connection", "te", "upgrade"};
    return names.count(Poco::toLower(inName)) != 0;
}

// Upstream's end-to-end headers, its Date among them, in place of the server's own.
void CopyEndToEndHeaders(const HTTPResponse& inFrom, HTTPResponse& outTo)
{
    for (const auto& [name, value] : inFrom) {
        if (!IsHopHeader(name)) {
            outTo.erase(name);
        }
    }
    for (const auto& [name, value] : inFrom) {
        if (!IsHopHeader(name)) {
            outTo.add(name, value);
        }
    }
}

struct ByteRange {
    std::size_t first = 0;
    std::size_t last = 0; // inclusive
};

// A single "bytes=first-" or "bytes=first-last" within inSize; nothing otherwise.
std::optional<ByteRange> ParseRange(const std::string& inHeader, std::size_t inSize)
{
    const std::string prefix = "bytes=";
    const std::size_t dash = inHeader.find('-');
    if (inHeader.compare(0, prefix.size(), prefix) != 0 || dash == std::string::npos || dash == prefix.size()) {
        return std::nullopt;
    }
    try {
        ByteRange range;
        range.first = std::stoull(inHeader.substr(prefix.size(), dash - prefix.size()));
        const std::string last = inHeader.substr(dash + 1);
        range.last = last.empty() ? inSize - 1 : std::min<std::size_t>(std::stoull(last), inSize - 1);
        if (range.first >= inSize || range.last < range.first) {
            return std::nullopt;
        }
        return range;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The answer the relay gives: status, end-to-end headers and the whole body.
struct Relayed {
    HTTPResponse head;
    std::string body;
};

class RelayHandler : public Poco::Net::HTTPRequestHandler
{
public:
    explicit RelayHandler(RewritingRelay& ioRelay) : mRelay(ioRelay) {}

    void handleRequest(Poco::Net::HTTPServerRequest& inRequest, Poco::Net::HTTPServerResponse& outResponse) override
    {
        mRelay.Record(inRequest.getURI());
        const RewritingRelay::Rewrite rewrite = mRelay.RewriteFor(Poco::URI(inRequest.getURI()).getPath());
        Relayed relayed = Forward(inRequest, rewrite != nullptr);
        if (rewrite && relayed.head.getStatus() == HTTPResponse::HTTP_OK) {
            relayed.body = rewrite(relayed.body);
            ServeRange(inRequest.get("Range", ""), relayed);
        }
        outResponse.setStatusAndReason(relayed.head.getStatus(), relayed.head.getReason());
        CopyEndToEndHeaders(relayed.head, outResponse);
        const bool head = inRequest.getMethod() == Poco::Net::HTTPRequest::HTTP_HEAD;
        outResponse.setContentLength64(head && !rewrite && relayed.head.hasContentLength()
                                           ? relayed.head.getContentLength64()
                                           : static_cast<Poco::Int64>(relayed.body.size()));
        std::ostream& out = outResponse.send();
        if (!head) {
            out << relayed.body;
        }
    }

private:
    // Upstream's answer to the request; for a rewrite, the whole resource, got with GET.
    Relayed Forward(Poco::Net::HTTPServerRequest& inRequest, bool inWhole) const
    {
        Poco::Net::HTTPClientSession session(mRelay.UpstreamHost(), mRelay.UpstreamPort());
        const std::string method = inWhole ? std::string(Poco::Net::HTTPRequest::HTTP_GET) : inRequest.getMethod();
        Poco::Net::HTTPRequest request(method, inRequest.getURI(), Poco::Net::HTTPMessage::HTTP_1_1);
        for (const auto& [name, value] : inRequest) {
            if (!IsHopHeader(name) && !(inWhole && Poco::icompare(name, "Range") == 0)) {
                request.add(name, value);
            }
        }
        std::string requestBody;
        Poco::StreamCopier::copyToString(inRequest.stream(), requestBody);
        if (!requestBody.empty()) {
            request.setContentLength64(static_cast<Poco::Int64>(requestBody.size()));
        }
        session.sendRequest(request) << requestBody;
        Relayed relayed;
        std::istream& body = session.receiveResponse(relayed.head);
        Poco::StreamCopier::copyToString(body, relayed.body);
        return relayed;
    }

    // The asked range of the rewritten body, with headers to match.
    static void ServeRange(const std::string& inRange, Relayed& ioRelayed)
    {
        const std::size_t size = ioRelayed.body.size();
        ioRelayed.head.erase("Content-Range");
        if (inRange.empty()) {
            return;
        }
        const std::optional<ByteRange> range = ParseRange(inRange, size);
        if (!range) {
            ioRelayed.head.setStatusAndReason(HTTPResponse::HTTP_REQUESTED_RANGE_NOT_SATISFIABLE);
            ioRelayed.head.set("Content-Range", "bytes */" + std::to_string(size));
            ioRelayed.body.clear();
            return;
        }
        ioRelayed.head.setStatusAndReason(HTTPResponse::HTTP_PARTIAL_CONTENT);
        ioRelayed.head.set("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                                std::to_string(range->last) + "/" + std::to_string(size));
        ioRelayed.body = ioRelayed.body.substr(range->first, range->last - range->first + 1);
    }

    RewritingRelay& mRelay;
};

class RelayHandlerFactory : public Poco::Net::HTTPRequestHandlerFactory
{
public:
    explicit RelayHandlerFactory(RewritingRelay& ioRelay) : mRelay(ioRelay) {}

    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override
    {
        return new RelayHandler(mRelay);
    }

private:
    RewritingRelay& mRelay;
};

} // namespace

RewritingRelay::RewritingRelay(const std::string& inUpstream)
{
    const Poco::URI upstream(inUpstream);
    mUpstreamHost = upstream.getHost();
    mUpstreamPort = upstream.getPort();
    Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0));
    mPort = socket.address().port();
    mServer = std::make_unique<Poco::Net::HTTPServer>(new RelayHandlerFactory(*this), socket,
                                                      new Poco::Net::HTTPServerParams);
    mServer->start();
}

RewritingRelay::~RewritingRelay()
{
    mServer->stopAll(true);
}

void RewritingRelay::SetRewrite(const std::string& inPath, Rewrite inRewrite)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRewrites[inPath] = std::move(inRewrite);
}

std::string RewritingRelay::Url(const std::string& inTarget) const
{
    return "http://127.0.0.1:" + std::to_string(mPort) + inTarget;
}

std::vector<std::string> RewritingRelay::Requests() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

RewritingRelay::Rewrite RewritingRelay::RewriteFor(const std::string& inPath) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mRewrites.find(inPath);
    return it == mRewrites.end() ? Rewrite() : it->second;
}

void RewritingRelay::Record(const std::string& inTarget)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRequests.push_back(inTarget);
}

} // namespace TestSupport
