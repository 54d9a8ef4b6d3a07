#include "common/WindowsFileName.h"

#include "common/Utf8Text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace Corvane {

namespace {

bool IsForbiddenChar(char inChar)
{
    const auto byte = static_cast<unsigned char>(inChar);
    return byte < 0x20 || std::strchr("<>:\"/\\|?*", inChar) != nullptr;
}

std::string Upper(std::string inText)
{
    std::transform(inText.begin(), inText.end(), inText.begin(),
                   [](char inChar) { return static_cast<char>(std::toupper(static_cast<unsigned char>(inChar))); });
    return inText;
}

// Windows reads a device in the part before the first dot, trailing spaces ignored.
bool IsDeviceName(const std::string& inName)
{
    std::string base = inName.substr(0, inName.find('.'));
    base.erase(base.find_last_not_of(' ') + 1);
    base = Upper(base);
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") {
        return true;
    }
    if (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0) {
        return false;
    }
    const std::string number = base.substr(3);
    static const std::array<std::string, 3> kSuperscripts = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
    return (number.size() == 1 && number[0] >= '1' && number[0] <= '9')
           || std::find(kSuperscripts.begin(), kSuperscripts.end(), number) != kSuperscripts.end();
}

} // namespace

bool IsWindowsFileName(const std::string& inName)
{
    if (inName.empty() || inName.back() == '.' || inName.back() == ' ') {
        return false;
    }
    // Windows names are UTF-16: bytes with no such form name no file (and a
    // path conversion would throw on them).
    return IsUtf8(inName) && std::none_of(inName.begin(), inName.end(), IsForbiddenChar) && !IsDeviceName(inName);
}

} // namespace Corvane
