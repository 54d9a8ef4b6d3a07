#include "Corvane/UpdateManager/UtcTime.h"

#include <Poco/DateTime.h>

#include <cctype>

namespace Corvane::UpdateManager {

namespace {

// Where the fixed part "YYYY-MM-DDTHH:MM:SS" has other than digits.
const std::string kSeparators = "    -  -  T  :  :  ";

bool IsDigit(char inCharacter)
{
    return std::isdigit(static_cast<unsigned char>(inCharacter)) != 0;
}

bool HasShape(const std::string& inText)
{
    if (inText.size() < kSeparators.size() + 1 || inText.back() != 'Z') {
        return false;
    }
    for (std::size_t at = 0; at < kSeparators.size(); ++at) {
        const bool fits = kSeparators[at] == ' ' ? IsDigit(inText[at]) : inText[at] == kSeparators[at];
        if (!fits) {
            return false;
        }
    }
    // Nothing between the seconds and "Z", or "." and at least one digit.
    const std::string fraction = inText.substr(kSeparators.size(), inText.size() - kSeparators.size() - 1);
    if (fraction.empty()) {
        return true;
    }
    return fraction.size() >= 2 && fraction[0] == '.'
           && fraction.find_first_not_of("0123456789", 1) == std::string::npos;
}

int Field(const std::string& inText, std::size_t inAt, std::size_t inLength)
{
    return std::stoi(inText.substr(inAt, inLength));
}

} // namespace

bool ParseUtcTime(const std::string& inText, UtcSeconds& outTime)
{
    if (!HasShape(inText)) {
        return false;
    }
    const int year = Field(inText, 0, 4);
    const int month = Field(inText, 5, 2);
    const int day = Field(inText, 8, 2);
    const int hour = Field(inText, 11, 2);
    const int minute = Field(inText, 14, 2);
    const int second = Field(inText, 17, 2);
    if (second > 59 || !::Poco::DateTime::isValid(year, month, day, hour, minute, second)) {
        return false;
    }
    const ::Poco::DateTime time(year, month, day, hour, minute, second);
    outTime = UtcSeconds(std::chrono::seconds(time.timestamp().epochTime()));
    return true;
}

UtcSeconds UtcNow()
{
    return std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
}

} // namespace Corvane::UpdateManager
