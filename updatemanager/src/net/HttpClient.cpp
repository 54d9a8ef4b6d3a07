/*
 * Runs a GET request and hands its body to the caller in chunks. Get chooses the proxy, reuses or
 * rebuilds the session, sends the request and judges the response head; the caller then alternates
 * HasBytesToRead and Read until the first returns false and mResult tells why. A null
 * mResponseStream means that no body is left to read. Bodies of known length are read straight
 * from the session through mBodyReader, others through the library's stream. Both paths wait in
 * AwaitBytes, where the stop check and the timeout are applied.
 */
#include "updatemanager/src/net/HttpClient.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/ExceptionText.h"
#include "common/SSLContextInitializer.h"
#include "updatemanager/src/net/BoundedTextSink.h"
#include "updatemanager/src/net/DirectBodySession.h"
#include "updatemanager/src/net/HttpText.h"
#include "updatemanager/src/net/ProxyAuthenticationRequired.h"
#include "updatemanager/src/net/TunnelHttpsSession.h"

#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Exception.h>
#include <Poco/NumberParser.h>
#include <Poco/URI.h>
#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace Corvane::UpdateManager {

namespace {


// A refused answer's body goes into the error line; only its head is kept.
constexpr std::size_t kRefusedBodyLimit = 64 * 1024;

// A 302 is accepted and not followed here, so its body is handed on like that of a 200.
// JudgePartialContent and JudgeRangeNotSatisfiable may still overturn the verdict for 206 and 416.
bool IsAccepted(int inStatus)
{
    return inStatus == 200 || inStatus == 201 || inStatus == 202 || inStatus == 206 || inStatus == 302;
}

std::string ExtensionFromUri(const ::Poco::URI& inUri)
{
    std::vector<std::string> segments;
    inUri.getPathSegments(segments);
    if (segments.empty()) {
        return {};
    }
    std::string extension = ExtensionOfName(segments.back());
    std::replace(extension.begin(), extension.end(), '\\', '/');
    return extension;
}

// Without a length the body ends with the connection; a broken stream is not an end.
bool ReachedCleanEnd(std::istream& ioStream)
{
    // The peek makes the stream look for one more byte, which sets eofbit at the end. An exception
    // thrown by the stream buffer sets badbit instead, and that tells a broken connection from a
    // finished body.
    ioStream.peek();
    return ioStream.eof() && !ioStream.bad();
}

// What a proxy script may see of the URL.
std::string WithoutUserInfo(::Poco::URI inUri)
{
    inUri.setUserInfo("");
    return inUri.toString();
}

std::string ProxyOf(const ProxyChoice& inChoice)
{
    return inChoice.proxy ? inChoice.proxy->Address() : "direct";
}

// A plain request through a proxy names its whole URL; the library does it.
void UseProxy(::Poco::Net::HTTPClientSession& ioSession, const ProxyServer& inProxy)
{
    ::Poco::Net::HTTPClientSession::ProxyConfig config;
    config.host = inProxy.host;
    config.port = inProxy.port;
    config.username = inProxy.user;
    config.password = inProxy.password;
    config.authMethod = inProxy.user.empty() ? ::Poco::Net::HTTPClientSession::PROXY_AUTH_NONE
                                             : ::Poco::Net::HTTPClientSession::PROXY_AUTH_HTTP_BASIC;
    ioSession.setProxyConfig(config);
}

// Ends a request whose wait the stop check cut short.
class RequestStopped : public std::runtime_error
{
public:
    RequestStopped() : std::runtime_error("stopped") {}
};

// Closes the socket but keeps the session object, so mSession can still be compared with the next
// request's host and port, and the library connects anew when it is used again.
void CloseSocket(::Poco::Net::HTTPClientSession& ioSession)
{
    try {
        ioSession.socket().close();
    } catch (const std::exception&) {
        // already closed
    }
}

} // namespace

// Starts with a plain session that has no host, so PrepareSession has an object to compare with; a
// request that names a host replaces it.
HttpClient::HttpClient()
    : mSession(std::make_unique<::Poco::Net::HTTPClientSession>())
{
}

HttpClient::~HttpClient() = default;

void HttpClient::Get(const std::string& inUrl, const std::map<std::string, std::string>& inHeaders)
{
    mResult = kResultNone;
    mProgressFraction = 0.0;
    mNbBytes = 0;
    // A resumed request starts counting at its offset; a negative start counts as 0, just as
    // SendRequest then sends no Range.
    mPosition = std::max<std::int64_t>(0, mStartPosition);

    std::string url = inUrl;
    bool secure = boost::algorithm::istarts_with(url, "https://");
    if (!secure && !boost::algorithm::istarts_with(url, "http://")) {
        url = "http://" + url;
    }
    const ::Poco::URI uri(url);
    mFileExtension = ExtensionFromUri(uri);

    mProxy = ProxySelector::ForThisProcess().Choose(secure ? "https" : "http", uri.getHost(), WithoutUserInfo(uri));
    if (mProxy.Refused()) {
        // Going direct would go around the proxy: refused as an unreachable server.
        CLOG(LogChannels::kWeb, LogLevels::Error, RefusalText(mProxy));
        mResponseStream = nullptr;
        mResponseOk = false;
        FailConnection();
        return;
    }
    CLOG(LogChannels::kWeb, LogLevels::Info, "Proxy: " << ProxyOf(mProxy));

    try {
        PrepareSession(secure, uri.getHost(), uri.getPort());
        std::string target = uri.getPathEtc();
        target = EncodeRequestTarget(target.empty() ? "/" : target);
        CLOG(LogChannels::kWeb, LogLevels::Info, "Request URI: " << target);
        SendRequest(target, UserInfoOf(url), inHeaders);
        if (mResponseStream == nullptr || !*mResponseStream) {
            mResponseStream = nullptr;
            mResponseOk = false;
            FailConnection();
            CLOG(LogChannels::kWeb, LogLevels::Error, "Connection failed.");
            return;
        }
        JudgeResponseHead(target);
    } catch (const RequestStopped&) {
        // RequestStopped is itself a std::exception, so its handler has to come before the general
        // one; otherwise a stop would be reported as kResultNoResponse.
        mResponseStream = nullptr;
        mResponseOk = false;
        CloseSocket(*mSession);
        mResult = kResultStopped;
        CLOG(LogChannels::kWeb, LogLevels::Warning, "Request to " << RedactUserInfo(inUrl) << " stopped");
    } catch (const std::exception& e) {
        mResponseStream = nullptr;
        mResponseOk = false;
        // Errors thrown while judging the head end here too, so a 407 from the proxy or a
        // malformed Content-Length also gives kResultNoResponse.
        FailConnection();
        CLOG(LogChannels::kWeb, LogLevels::Error, "Error connecting to " << RedactUserInfo(inUrl) << ": " << DescribeException(e));
        ReportProxyRefusal(e);
    }
}

void HttpClient::ReportProxyRefusal(const std::exception& inError) const
{
    // Other errors are already covered by the caller's log line; this adds one just for a proxy
    // that asked for credentials, worded by whether a user was configured.
    if (dynamic_cast<const ProxyAuthenticationRequired*>(&inError) == nullptr || !mProxy.proxy) {
        return;
    }
    CLOG(LogChannels::kWeb, LogLevels::Error, "Proxy " << mProxy.proxy->Address() << " refused the request: "
                                          << (mProxy.proxy->user.empty() ? "it wants credentials and the proxy URL has none"
                                                                         : "it does not accept the credentials of the proxy URL"));
}

void HttpClient::PrepareSession(bool inSecure, const std::string& inHost, std::uint16_t inPort)
{
    const bool isSecure = dynamic_cast<::Poco::Net::HTTPSClientSession*>(mSession.get()) != nullptr;
    // The session is reused only when scheme, host, port and proxy all match. Leaving out the
    // proxy would send a request over a route chosen for an earlier one.
    if (isSecure == inSecure && mSession->getHost() == inHost && mSession->getPort() == inPort &&
        mSessionProxy == mProxy.proxy) {
        return;
    }
    mSession.reset();
    mSessionProxy = mProxy.proxy;
    if (inSecure) {
        ::Corvane::Poco::SSLContextInitializer::WaitUntilReady(); // the session takes the default context
        // HTTPS through a proxy needs a session type of its own, while plain HTTP keeps the usual
        // type and gets the proxy as configuration.
        if (mProxy.proxy) {
            mSession = std::make_unique<DirectBodySession<TunnelHttpsSession>>(inHost, inPort, *mProxy.proxy);
        } else {
            mSession = std::make_unique<DirectHttpsSession>(inHost, inPort);
        }
    } else {
        mSession = std::make_unique<DirectHttpSession>(inHost, inPort);
        if (mProxy.proxy) {
            UseProxy(*mSession, *mProxy.proxy);
        }
    }
}

void HttpClient::SendRequest(const std::string& inTarget, const std::string& inUserInfo,
                             const std::map<std::string, std::string>& inHeaders)
{
    ::Poco::Net::HTTPRequest request(::Poco::Net::HTTPRequest::HTTP_GET, inTarget,
                                     ::Poco::Net::HTTPMessage::HTTP_1_1);
    if (!inUserInfo.empty()) {
        // The user information stays percent-encoded in the URL; split, then decode.
        const std::size_t colon = inUserInfo.find(':');
        // Decoding first would lose the separator: "a%3Ab:c" must give user "a:b" and password
        // "c". Without a colon the whole text is the user and the password stays empty.
        std::string user;
        std::string password;
        ::Poco::URI::decode(inUserInfo.substr(0, colon), user);
        if (colon != std::string::npos) {
            ::Poco::URI::decode(inUserInfo.substr(colon + 1), password);
        }
        ::Poco::Net::HTTPBasicCredentials(user, password).authenticate(request);
        CLOG(LogChannels::kWeb, LogLevels::Debug, "Authenticate with " << user);
    }
    // set replaces an existing header of the same name, so the caller's headers win over the
    // Authorization made above, and the Range below wins over the caller's. A start of 500 sends
    // "bytes=500-".
    for (const auto& [name, value] : inHeaders) {
        request.set(name, value);
    }
    if (mStartPosition >= 1) {
        request.set("Range", "bytes=" + std::to_string(mStartPosition.load()) + "-");
    }
    // The old stream belongs to the previous response and does not outlive the next sendRequest.
    // It must be cleared before AwaitBytes, which looks into mResponseStream when it is set.
    mResponseStream = nullptr;
    mBodyReader = nullptr;
    mBodyFailed = false;
    mStopped = false;
    mResponse.clear();
    // The library holds the request in its stream until the answer is read: send it now.
    mSession->sendRequest(request).flush();
    // receiveResponse would block without asking the stop check, so it is called once there is
    // something to read or the connection has failed.
    const BytesWait answer = AwaitBytes();
    if (answer == BytesWait::Stopped) {
        throw RequestStopped();
    }
    if (answer == BytesWait::TimedOut) {
        throw ::Poco::TimeoutException("No response");
    }
    mResponseStream = &mSession->receiveResponse(mResponse);
    // A body of known length is read past the library's stream buffer.
    if (mResponse.hasContentLength() && !mResponse.getChunkedTransferEncoding()) {
        // Chunked bodies stay with the library's stream, which removes the chunk framing; read
        // straight from the session, the framing would end up in the output.
        mBodyReader = dynamic_cast<DirectBodyReader*>(mSession.get());
    }
}

std::string HttpClient::ResponseDump() const
{
    std::ostringstream dump;
    mResponse.write(dump);
    return dump.str();
}

// Settles mResponseOk, the lengths and the file extension from the head. The order matters: the
// start position is corrected before the length is read, and the 206 and 416 checks run before a
// refused body is drained, because they can change the verdict.
void HttpClient::JudgeResponseHead(const std::string& inTarget)
{
    CLOG(LogChannels::kWeb, LogLevels::Debug, "Response Header: " << RedactUrlsInText(ResponseDump()));
    const int status = mResponse.getStatus();
    // Without a proxy in use, a 407 is handled as an ordinary refused answer.
    if (status == ::Poco::Net::HTTPResponse::HTTP_PROXY_AUTHENTICATION_REQUIRED && mProxy.proxy) {
        throw ProxyAuthenticationRequired("407 " + mResponse.getReason());
    }
    mResponseOk = IsAccepted(status);
    if (mResponseOk && status != ::Poco::Net::HTTPResponse::HTTP_PARTIAL_CONTENT && mStartPosition >= 1) {
        // The server ignored the Range: the body is the whole resource.
        CLOG(LogChannels::kWeb, LogLevels::Warning, "Range ignored in response of request " << inTarget);
        // Both the length check and the progress total use mStartPosition. With a start of 500 and
        // a full body of 2000 bytes, leaving it would give a total of 2500 and progress would stop
        // short of 1.
        mStartPosition = 0;
        mPosition = 0;
    }
    ReadContentLength(inTarget);
    if (status == ::Poco::Net::HTTPResponse::HTTP_PARTIAL_CONTENT) {
        JudgePartialContent();
    }
    if (status == ::Poco::Net::HTTPResponse::HTTP_REQUESTED_RANGE_NOT_SATISFIABLE) {
        JudgeRangeNotSatisfiable();
    }
    if (!mResponseOk) {
        DrainRefusedResponse(inTarget);
    }
    ReadContentDisposition();
    if (mContentLength != -1) {
        UpdateProgressFraction();
    }
}

void HttpClient::ReadContentLength(const std::string& inTarget)
{
    const std::string length = mResponse.get(::Poco::Net::HTTPMessage::CONTENT_LENGTH, "");
    if (length.empty()) {
        // -1 stands for an unknown length: HasBytesToRead then looks for the end of the stream,
        // and no progress fraction is computed.
        mContentLength = -1;
        CLOG(LogChannels::kWeb, LogLevels::Warning, "ContentLength not found in response of request " << inTarget);
        return;
    }
    const std::optional<std::int64_t> parsed = ParseContentLength(length, mStartPosition);
    if (!parsed) {
        throw ::Poco::SyntaxException("Bad Content-Length", length);
    }
    // This is the length of this body, not of the resource: resuming a 2000-byte file at 500 gives
    // 1500.
    mContentLength = *parsed;
}

// A part of the resource is written where it belongs only when it begins
// where the request asked it to.
void HttpClient::JudgePartialContent()
{
    const std::string range = mResponse.get("Content-Range", "");
    const std::optional<ContentRange> parsed = ParseContentRange(range);
    // With a start of 500, "bytes 500-1999/2000" passes and "bytes 0-1999/2000" is refused, since
    // its bytes would land at the wrong offset.
    if (!parsed || parsed->first != std::max<std::int64_t>(0, mStartPosition)) {
        CLOG(LogChannels::kWeb, LogLevels::Error, "Bad response header: Content-Range: " << range);
        mResponseOk = false;
    }
}

// A 416 means success when what we already have is the whole resource.
void HttpClient::JudgeRangeNotSatisfiable()
{
    const std::string range = mResponse.get("Content-Range");
    const std::size_t slash = range.rfind('/');
    if (slash == std::string::npos) {
        return;
    }
    ::Poco::UInt64 total = 0;
    // An unknown size written as "*" fails to parse, and the upper bound keeps the cast to a
    // signed value from overflowing.
    if (!::Poco::NumberParser::tryParseUnsigned64(range.substr(slash + 1), total) ||
        total > static_cast<::Poco::UInt64>(INT64_MAX)) {
        CLOG(LogChannels::kWeb, LogLevels::Error, "Bad response header: Content-Range: " << range);
        mResult = kResultRefused;
        return;
    }
    mContentLength = static_cast<std::int64_t>(total) - mStartPosition;
    mResponseOk = mContentLength == 0;
}

void HttpClient::DrainRefusedResponse(const std::string& inTarget)
{
    BoundedTextSink sink(kRefusedBodyLimit);
    std::ostream text(&sink);
    // The head is written first and counts towards the limit, leaving less room for the body.
    text << ResponseDump();
    // Only what the log line keeps is read: the body may never end.
    while (HasBytesToRead() && !sink.Full()) {
        Read(text);
    }
    // HasBytesToRead is asked before Full, so a body that ends just as the sink fills has already
    // cleared the stream. One still set here means unread bytes, and the connection is closed
    // rather than reused with them in it.
    if (mResponseStream != nullptr || mResult == kResultStopped) {
        mResponseStream = nullptr;
        CloseSocket(*mSession);
        sink.MarkUnfinished();
    }
    // Reading the error body to its end has set kResultComplete, which must not stand for a
    // refused request; a stop is kept.
    if (mResult != kResultStopped) {
        mResult = kResultRefused;
    }
    CLOG(LogChannels::kWeb, LogLevels::Error, "Request " << inTarget << " failed,\n  response:\n" << RedactUrlsInText(sink.Text()));
}

void HttpClient::ReadContentDisposition()
{
    if (!mResponse.has("Content-Disposition")) {
        return;
    }
    const std::string name = FileNameFromContentDisposition(mResponse.get("Content-Disposition"));
    if (name.find('.') != std::string::npos) {
        // A name sent by the server overrides the extension taken from the URL: "report.tar.gz"
        // gives ".gz". A name without a full stop leaves the URL's extension in place.
        mFileExtension = name.substr(name.rfind('.'));
    }
}

void HttpClient::UpdateProgressFraction()
{
    // With a start of 500, a length of 1500 and a position of 1000, the fraction is 1000 / 2000 =
    // 0.5. An empty resource would divide by zero, so it leaves the fraction alone.
    const std::int64_t total = mStartPosition + mContentLength;
    if (total > 0) {
        mProgressFraction = static_cast<double>(mPosition) / static_cast<double>(total);
    }
}

void HttpClient::DropBody()
{
    mResponseStream = nullptr;
    if (mSession) {
        mSession->reset();
    }
}

void HttpClient::FailConnection()
{
    // Closing the socket keeps late bytes of the failed answer from being taken for the next one.
    mResult = kResultNoResponse;
    CloseSocket(*mSession);
}

bool HttpClient::HasBytesToRead()
{
    // After a body has ended, further calls return here and leave mResult as it was.
    if (mResponseStream == nullptr) {
        CLOG(LogChannels::kDownload, LogLevels::Error, "HttpClient::HasBytesToRead no input stream");
        return false;
    }
    if (StopAsked(mStopCheck)) {
        mStopped = true;
    } else if (mContentLength == -1 && !mBodyFailed) {
        AwaitBody(); // without a length, only the next byte tells whether the body ended
    }
    // mStopped may come from the check above, from AwaitBody, or from a wait inside the last Read,
    // whose bytes were still written out.
    if (mStopped) {
        mResponseStream = nullptr;
        CloseSocket(*mSession);
        mResult = kResultStopped;
        CLOG(LogChannels::kDownload, LogLevels::Warning, "HttpClient::HasBytesToRead: Stopped"
                                                << CLOG_VAR(mNbBytes) << CLOG_VAR(mContentLength) << CLOG_VAR(mPosition));
        return false;
    }
    // A known length is judged by count alone; peeking would pull bytes into the stream's buffer,
    // where ReadDirect does not look. After a failure the peek is skipped too, as it could block
    // again.
    const bool complete =
        mContentLength != -1 ? mNbBytes >= mContentLength : !mBodyFailed && ReachedCleanEnd(*mResponseStream);
    if (complete) {
        CLOG(LogChannels::kDownload, LogLevels::Info, "HttpClient::HasBytesToRead: Complete"
                                             << CLOG_VAR(mNbBytes) << CLOG_VAR(mContentLength)
                                             << CLOG_VAR(mPosition) << CLOG_VAR(mStartPosition));
        mResult = kResultComplete;
        mResponseStream = nullptr;
        return false;
    }
    // While reading directly, the stream's state says nothing about the body, so just mBodyFailed
    // counts.
    if (!mBodyFailed && (mBodyReader != nullptr || mResponseStream->good())) {
        return true;
    }
    mResponseStream = nullptr;
    CloseSocket(*mSession);
    // A start of 500, a length of 1500 and a position of 1200 fall short of 2000, which gives
    // kResultInterrupted. With no length a shortfall cannot be measured, and the result is
    // kResultRefused.
    const bool allArrived = mContentLength == -1 || mPosition >= mStartPosition + mContentLength;
    mResult = allArrived ? kResultRefused : kResultInterrupted;
    CLOG(LogChannels::kDownload, LogLevels::Warning, "HttpClient::HasBytesToRead: Error"
                                            << CLOG_VAR(mNbBytes) << CLOG_VAR(mContentLength) << CLOG_VAR(mPosition)
                                            << CLOG_VAR(mStartPosition) << CLOG_VAR(mResult));
    return false;
}

// Waits in slices for the session to have bytes to read, asking the stop
// check before each; the receive timeout bounds the whole wait.
HttpClient::BytesWait HttpClient::AwaitBytes()
{
    using Clock = std::chrono::steady_clock;
    const auto* reader = dynamic_cast<const DirectBodyReader*>(mSession.get());
    // Each call sets a new deadline, so the timeout limits one wait for bytes, not the time for
    // the whole body.
    const auto deadline = Clock::now() + std::chrono::microseconds(mSession->getTimeout().totalMicroseconds());
    for (;;) {
        if (StopAsked(mStopCheck)) {
            return BytesWait::Stopped;
        }
        try {
            // Bytes already received: by the session, by the body stream, or inside TLS.
            if ((reader != nullptr && reader->Buffered() > 0) ||
                (mResponseStream != nullptr && mResponseStream->rdbuf()->in_avail() != 0) ||
                mSession->socket().available() > 0) {
                return BytesWait::Ready;
            }
            // Time is checked after the buffers, so bytes that arrived during the last slice still
            // count.
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                return BytesWait::TimedOut;
            }
            // Both values are in microseconds: a slice is 250000, or less when the deadline is
            // nearer.
            const ::Poco::Timespan slice(std::min<std::int64_t>(left, std::int64_t{kWaitSliceMs} * 1000));
            if (mSession->socket().poll(slice, ::Poco::Net::Socket::SELECT_READ | ::Poco::Net::Socket::SELECT_ERROR)) {
                return BytesWait::Ready;
            }
        } catch (const std::exception&) {
            return BytesWait::Ready; // the read that follows meets the broken connection
        }
    }
}

// True when the body has bytes to read; otherwise it is marked stopped or failed.
bool HttpClient::AwaitBody()
{
    switch (AwaitBytes()) {
    case BytesWait::Ready:
        return true;
    case BytesWait::Stopped:
        mStopped = true;
        return false;
    case BytesWait::TimedOut:
        mBodyFailed = true;
        return false;
    }
    return false;
}

// Fills the buffer as a stream read would: until it is full, the announced
// length is reached, or the connection ends or fails (then marked failed).
std::streamsize HttpClient::ReadDirect()
{
    // Asking for no more than the rest avoids waiting for bytes that will not come: with a length
    // of 10000 and 8192 read, 1808 are wanted.
    const std::int64_t remaining = mContentLength - mNbBytes;
    const auto wanted = static_cast<std::streamsize>(std::min<std::int64_t>(kBufferSize, remaining));
    std::streamsize filled = 0;
    while (filled < wanted && AwaitBody()) {
        int n = 0;
        try {
            n = mBodyReader->ReadBody(mBuffer + filled, wanted - filled);
        } catch (const std::exception&) {
            n = 0;
        }
        // Bytes are still due at this point, so even an orderly close by the server is a failure.
        // What was filled before it is still returned.
        if (n <= 0) {
            mBodyFailed = true;
            break;
        }
        filled += n;
    }
    return filled;
}

// Call it after HasBytesToRead has returned true, since mResponseStream is used unchecked. A
// return of 0 does not say why; the next HasBytesToRead does.
std::int64_t HttpClient::Read(std::ostream& ioOutput)
{
    std::streamsize n = 0;
    if (mBodyReader != nullptr) {
        n = ReadDirect();
    } else if (AwaitBody()) {
        // One read from the connection at most: a slow body must not hold the stop check.
        if (mResponseStream->rdbuf()->in_avail() == 0) {
            // The peek fills the stream's buffer with one read, and readsome then takes what is
            // there without waiting for a full chunk.
            mResponseStream->peek();
        }
        n = mResponseStream->readsome(mBuffer, kBufferSize);
    }
    if (n <= 0) {
        return 0;
    }
    ioOutput.write(mBuffer, n);
    // The position comes from the output stream, so a resumed download needs its output placed at
    // mStartPosition before the first Read.
    mPosition = static_cast<std::int64_t>(ioOutput.tellp());
    if (mContentLength != -1) {
        UpdateProgressFraction();
    }
    mNbBytes += n;
    return n;
}

} // namespace Corvane::UpdateManager
