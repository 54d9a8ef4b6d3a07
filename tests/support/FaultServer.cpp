#include "tests/support/FaultServer.h"

#include <Poco/Exception.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

#include <algorithm>
#include <chrono>

namespace TestSupport {

FaultServer::FaultServer()
    : mSocket(std::make_unique<Poco::Net::ServerSocket>(Poco::Net::SocketAddress("127.0.0.1", 0)))
    , mPort(mSocket->address().port())
    , mThread([this] { Serve(); })
{
}

FaultServer::~FaultServer()
{
    mStop = true;
    mThread.join();
}

FaultServer::Reply FaultServer::Make(const std::string& inStatus, const std::string& inBody,
                                     const std::string& inHeaders, bool inWithLength)
{
    Reply reply;
    reply.head = "HTTP/1.1 " + inStatus + "\r\n" + inHeaders + "Connection: close\r\n";
    if (inWithLength) {
        reply.head += "Content-Length: " + std::to_string(inBody.size()) + "\r\n";
    }
    reply.body = inBody;
    return reply;
}

void FaultServer::Program(const std::string& inTarget, const Reply& inReply)
{
    ProgramSequence(inTarget, {inReply});
}

void FaultServer::ProgramSequence(const std::string& inTarget, const std::vector<Reply>& inReplies)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mReplies[inTarget] = std::deque<Reply>(inReplies.begin(), inReplies.end());
}

std::string FaultServer::Url(const std::string& inTarget) const
{
    return "http://127.0.0.1:" + std::to_string(mPort) + inTarget;
}

std::vector<std::string> FaultServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

void FaultServer::Serve()
{
    while (!mStop) {
        if (!mSocket->poll(Poco::Timespan(0, 50000), Poco::Net::Socket::SELECT_READ)) {
            continue;
        }
        try {
            Poco::Net::StreamSocket client = mSocket->acceptConnection();
            ++mAccepted;
            Answer(client);
            client.close();
        } catch (const Poco::Exception&) {
            // a client that went away early is part of the game
        }
    }
}

void FaultServer::Answer(Poco::Net::StreamSocket& ioClient)
{
    std::string head;
    char c = 0;
    while (head.find("\r\n\r\n") == std::string::npos && ioClient.receiveBytes(&c, 1) == 1) {
        head += c;
    }
    const std::size_t start = head.find(' ') + 1;
    const std::string target = head.substr(start, head.find(' ', start) - start);
    Reply reply = Make("404 Not Found", "no reply programmed");
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRequests.push_back(head);
        if (const auto it = mReplies.find(target); it != mReplies.end() && !it->second.empty()) {
            reply = it->second.front();
            if (it->second.size() > 1) {
                it->second.pop_front();
            }
        }
    }
    if (reply.silent && !reply.sendRestAfterStall) {
        HoldUntilHangUp(ioClient);
        return;
    }
    const std::string whole = reply.head + "\r\n" + reply.body;
    const std::size_t headSize = whole.size() - reply.body.size();
    const std::size_t first = reply.silent ? 0 : headSize + std::min(reply.sendBytes, reply.body.size());
    ioClient.sendBytes(whole.data(), static_cast<int>(first));
    if (reply.endless && !reply.body.empty()) {
        SendEndlessly(ioClient, reply.body);
    }
    const auto stallEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.stallMs);
    while (!mStop && std::chrono::steady_clock::now() < stallEnd) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (reply.sendRestAfterStall && !mStop) {
        ++mRestSent;
        ioClient.sendBytes(whole.data() + first, static_cast<int>(whole.size() - first));
    }
    if (reply.stallUntilHangUp) {
        HoldUntilHangUp(ioClient);
    }
}

// Sends nothing more and returns once the client has closed its end (or on stop).
void FaultServer::HoldUntilHangUp(Poco::Net::StreamSocket& ioClient) const
{
    char buffer[256];
    while (!mStop) {
        if (ioClient.poll(Poco::Timespan(0, 50000), Poco::Net::Socket::SELECT_READ) &&
            ioClient.receiveBytes(buffer, sizeof(buffer)) <= 0) {
            return;
        }
    }
}

// Ends when the client closes (the send then throws) or the server stops.
void FaultServer::SendEndlessly(Poco::Net::StreamSocket& ioClient, const std::string& inBody)
{
    ioClient.setSendTimeout(Poco::Timespan(0, 100000));
    while (!mStop) {
        try {
            ioClient.sendBytes(inBody.data(), static_cast<int>(inBody.size()));
        } catch (const Poco::TimeoutException&) {
            // the client reads slowly, or not at all: look at mStop again
        }
    }
}

} // namespace TestSupport
