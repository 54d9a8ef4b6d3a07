#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Poco::Net {
class HTTPServer;
} // namespace Poco::Net

namespace TestSupport {

// A man in the middle on plain HTTP: an HTTP server on loopback that passes
// each request (method, target, headers, body) to an upstream server and its
// answer (status, headers, body) back. A rewrite set for a path sees the whole
// upstream body and returns the one to serve; the relay then answers ranges of
// it itself, with Content-Length and Content-Range to match. Requests are
// served on the server's own threads; the rest is for the test's thread.
class RewritingRelay
{
public:
    using Rewrite = std::function<std::string(const std::string& inBody)>;

    // inUpstream: "http://host:port".
    explicit RewritingRelay(const std::string& inUpstream);
    ~RewritingRelay();
    RewritingRelay(const RewritingRelay&) = delete;
    RewritingRelay& operator=(const RewritingRelay&) = delete;

    // inPath is a request target's path, without the query.
    void SetRewrite(const std::string& inPath, Rewrite inRewrite);
    std::string Url(const std::string& inTarget) const;

    // The targets relayed so far.
    std::vector<std::string> Requests() const;

    // For the server's threads.
    Rewrite RewriteFor(const std::string& inPath) const;
    void Record(const std::string& inTarget);
    const std::string& UpstreamHost() const { return mUpstreamHost; }
    std::uint16_t UpstreamPort() const { return mUpstreamPort; }

private:
    std::string mUpstreamHost;
    std::uint16_t mUpstreamPort = 0;
    std::uint16_t mPort = 0;
    mutable std::mutex mMutex; // guards mRewrites and mRequests
    std::map<std::string, Rewrite> mRewrites;
    std::vector<std::string> mRequests;
    std::unique_ptr<::Poco::Net::HTTPServer> mServer;
};

} // namespace TestSupport
