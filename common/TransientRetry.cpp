#include "common/TransientRetry.h"

#include "common/CLog.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace Corvane {

TransientRetry::TransientRetry(const char* inChannel, std::string inWhat, Wait inWait)
    : mChannel(inChannel), mWhat(std::move(inWhat)), mWait(std::move(inWait))
{}

bool TransientRetry::Again(bool inTransient, const std::string& inError)
{
    if (!inTransient || mWaited >= kTotalWait) {
        return false;
    }
    const std::chrono::milliseconds wait = std::min(mNext, kTotalWait - mWaited);
    CLOG(mChannel, LogLevels::Debug, "Retrying " << mWhat << " in " << wait.count() << " ms (" << inError << ")");
    mWait(wait);
    mWaited += wait;
    mNext = std::min(mNext * 2, kLongestWait);
    return true;
}

bool TransientRetry::Again(const boost::system::error_code& inError)
{
    return inError && Again(Platform::IsTransientFileError(inError.value()), inError.message());
}

void TransientRetry::SleepFor(std::chrono::milliseconds inWait)
{
    std::this_thread::sleep_for(inWait);
}

} // namespace Corvane
