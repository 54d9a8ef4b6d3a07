#pragma once

#include "common/LogLevel.h"

#include <cstdint>
#include <string>

namespace Corvane {

// Logs how long its scope took, on its channel and level.
class CTiming
{
public:
    CTiming(const std::string& inLabel, const std::string& inChannel, LogLevel inLevel, bool inInMilliseconds);
    virtual ~CTiming();

    CTiming(const CTiming&) = delete;
    CTiming& operator=(const CTiming&) = delete;

    virtual const char* GetUnitName() const;

    // Elapsed time in the unit, truncated; stops the measurement if it runs.
    std::int32_t Stop();

private:
    std::string mLabel;
    std::string mChannel;
    LogLevel mLevel;
    bool mInMilliseconds;
    std::int64_t mStart;
    std::int64_t mStop = 0;
};

} // namespace Corvane
