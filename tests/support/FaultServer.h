#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Poco::Net {
class ServerSocket;
class StreamSocket;
} // namespace Poco::Net

namespace TestSupport {

// A tiny HTTP server for answers nginx will not give on demand: bodies cut
// short, stalled or endless, odd headers, no Content-Length. Each request
// target gets the reply programmed for it (404 otherwise); the connection
// closes after it. One connection at a time, on the server's own thread.
class FaultServer
{
public:
    struct Reply {
        std::string head; // status line and headers, each ending in \r\n
        std::string body;
        std::size_t sendBytes = std::string::npos; // body bytes sent before closing
        int stallMs = 0; // wait this long before closing, after sendBytes
        bool stallUntilHangUp = false; // after sendBytes, hold the connection until the client closes it
        bool endless = false; // after the body, send it again and again until the client goes away
        bool silent = false; // send nothing at all, and hold the connection until the client closes it
        // After the stall, send the rest of the reply (all of it when silent):
        // a next byte scheduled stallMs later, counted by RestSent().
        bool sendRestAfterStall = false;
    };

    FaultServer();
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    void Program(const std::string& inTarget, const Reply& inReply);
    // Replies given in turn to successive requests; the last one then repeats.
    void ProgramSequence(const std::string& inTarget, const std::vector<Reply>& inReplies);
    std::string Url(const std::string& inTarget) const;
    std::uint16_t Port() const { return mPort; }

    // The request heads received so far.
    std::vector<std::string> Requests() const;
    // Connections accepted so far, with or without a request in them.
    int Accepted() const { return mAccepted; }
    // Replies whose rest has been sent (counted just before it goes out).
    int RestSent() const { return mRestSent; }

    // A reply with a status line, the given headers and a body, with Content-Length.
    static Reply Make(const std::string& inStatus, const std::string& inBody,
                      const std::string& inHeaders = "", bool inWithLength = true);

private:
    void Serve();
    void Answer(::Poco::Net::StreamSocket& ioClient);
    void HoldUntilHangUp(::Poco::Net::StreamSocket& ioClient) const;
    void SendEndlessly(::Poco::Net::StreamSocket& ioClient, const std::string& inBody);

    std::unique_ptr<::Poco::Net::ServerSocket> mSocket;
    std::uint16_t mPort = 0;
    std::atomic<bool> mStop{false}; // written by the test's thread
    std::atomic<int> mAccepted{0}; // written by the server's thread
    std::atomic<int> mRestSent{0}; // written by the server's thread
    mutable std::mutex mMutex;
    std::map<std::string, std::deque<Reply>> mReplies;
    std::vector<std::string> mRequests;
    std::thread mThread;
};

} // namespace TestSupport
