#pragma once

#include "updatemanager/src/net/ProxySelector.h"
#include "Corvane/UpdateManager/StopCheck.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPResponse.h>

#include <atomic>
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace Corvane::UpdateManager {

class DirectBodyReader;

// One HTTP or HTTPS GET at a time, optionally from a byte offset; the caller
// pulls the body in chunks of at most 8192 bytes. One thread drives a request
// (Get, HasBytesToRead, Read); other threads may read the atomic progress
// values while the body is read. When a request that asked for a range is
// answered with the whole resource, mStartPosition is 0 after Get. Each
// request goes through the proxy the environment names for it, or direct;
// when the proxy named cannot be used, it fails as an unreachable server.
// Waits for the answer and its body go in slices of at most kWaitSliceMs, so
// that mStopCheck can end the request quickly; the receive timeout still
// counts the whole wait.
class HttpClient
{
public:
    enum Result : int {
        kResultNone = 0,
        kResultComplete = 1,
        kResultRefused = 3,
        kResultInterrupted = 4,
        kResultNoResponse = 5,
        kResultStopped = 6, // mStopCheck asked while the request waited
    };

    static constexpr std::size_t kBufferSize = 8192;
    static constexpr int kWaitSliceMs = 250;

    HttpClient();
    ~HttpClient();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sends the request and judges the response head. Throws only when the
    // URL cannot be parsed.
    void Get(const std::string& inUrl, const std::map<std::string, std::string>& inHeaders);

    // True while a body chunk may be read; otherwise mResult says how the body ended.
    bool HasBytesToRead();

    // Reads one chunk into the stream; returns its size, 0 when nothing came.
    std::int64_t Read(std::ostream& ioOutput);

    // Leaves the rest of the body unread: the connection is closed, never reused.
    void DropBody();

    // The session of the last request, kept for the next one to the same place.
    std::unique_ptr<::Poco::Net::HTTPClientSession> mSession;
    std::istream* mResponseStream = nullptr;
    char mBuffer[kBufferSize];
    std::int64_t mNbBytes = 0;
    std::atomic<double> mProgressFraction{0.0}; // written by the driving thread
    std::atomic<std::int64_t> mPosition{0}; // written by the driving thread
    int mResult = kResultNone;
    bool mResponseOk = false;
    std::atomic<std::int64_t> mContentLength{0}; // written by the driving thread
    // Written by the driving thread: by the caller before Get, and by Get
    // back to 0 when the server answers a Range with the whole resource.
    std::atomic<std::int64_t> mStartPosition{0};
    std::string mFileExtension;
    // Set by the owner before the first request; asked on the driving thread.
    StopCheck mStopCheck;

private:
    enum class BytesWait { Ready, Stopped, TimedOut };
    BytesWait AwaitBytes();
    bool AwaitBody();
    std::streamsize ReadDirect();
    void PrepareSession(bool inSecure, const std::string& inHost, std::uint16_t inPort);
    void ReportProxyRefusal(const std::exception& inError) const;
    void SendRequest(const std::string& inTarget, const std::string& inUserInfo,
                     const std::map<std::string, std::string>& inHeaders);
    void JudgeResponseHead(const std::string& inTarget);
    void ReadContentLength(const std::string& inTarget);
    void JudgePartialContent();
    void JudgeRangeNotSatisfiable();
    void DrainRefusedResponse(const std::string& inTarget);
    void ReadContentDisposition();
    void UpdateProgressFraction();
    void FailConnection();
    std::string ResponseDump() const;

    ::Poco::Net::HTTPResponse mResponse;
    // The proxy of the current request and the one mSession goes through; empty: direct.
    ProxyChoice mProxy;
    std::optional<ProxyServer> mSessionProxy;
    // Set while the current body is read straight from the session.
    DirectBodyReader* mBodyReader = nullptr;
    bool mBodyFailed = false;
    // Set when mStopCheck asked while the current body was read.
    bool mStopped = false;
};

} // namespace Corvane::UpdateManager
