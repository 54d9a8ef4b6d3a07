#pragma once

#include <boost/system/error_code.hpp>

#include <chrono>
#include <functional>
#include <string>

namespace Corvane {

// Tries a file or process call again while it fails only because another
// program (a scanner, an indexer) holds the file for a moment: waits of
// 50 ms, doubling up to 800 ms, for about 3 s in all; each retry logged at
// debug level. One instance serves one sequence of attempts of one call, on
// the thread that makes them.
class TransientRetry
{
public:
    using Wait = std::function<void(std::chrono::milliseconds)>;

    static constexpr std::chrono::milliseconds kFirstWait{50};
    static constexpr std::chrono::milliseconds kLongestWait{800};
    static constexpr std::chrono::milliseconds kTotalWait{3000};

    // inWhat names the call in the log, e.g. "rename of " + path; inWait
    // waits (a fake in tests).
    TransientRetry(const char* inChannel, std::string inWhat, Wait inWait = SleepFor);

    // After a failed attempt: true, once it has logged and waited, when the
    // failure is transient and time is left; false when the call has failed
    // for good.
    bool Again(bool inTransient, const std::string& inError);

    // The same for a file-system error, classified by the platform.
    bool Again(const boost::system::error_code& inError);

private:
    static void SleepFor(std::chrono::milliseconds inWait);

    const char* mChannel;
    std::string mWhat;
    Wait mWait;
    std::chrono::milliseconds mWaited{0};
    std::chrono::milliseconds mNext = kFirstWait;
};

} // namespace Corvane
