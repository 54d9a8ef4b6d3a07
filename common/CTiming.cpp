#include "common/CTiming.h"

#include "common/CLog.h"

#include <chrono>

namespace Corvane {

namespace {
std::int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

CTiming::CTiming(const std::string& inLabel, const std::string& inChannel, LogLevel inLevel, bool inInMilliseconds)
    : mLabel(inLabel)
    , mChannel(inChannel)
    , mLevel(inLevel)
    , mInMilliseconds(inInMilliseconds)
    , mStart(SteadyNanoseconds())
{
}

CTiming::~CTiming()
{
    const std::int32_t elapsed = Stop();
    CLOG(mChannel, mLevel, mLabel << " : " << elapsed << " " << GetUnitName());
}

const char* CTiming::GetUnitName() const
{
    return mInMilliseconds ? "ms" : "micros";
}

std::int32_t CTiming::Stop()
{
    if (mStop == 0) {
        mStop = SteadyNanoseconds();
    }
    const std::int64_t divisor = mInMilliseconds ? 1000000 : 1000;
    return static_cast<std::int32_t>((mStop - mStart) / divisor);
}

} // namespace Corvane
