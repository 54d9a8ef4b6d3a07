#include "updatemanager/src/download/HttpText.h"

#include <boost/algorithm/string/predicate.hpp>

#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace Corvane::UpdateManager {

namespace {

bool StaysInTarget(unsigned char inByte)
{
    if (inByte < 0x21 || inByte > 0x7E) {
        return false;
    }
    return std::strchr("%<>{}|\\\"^`!*'()$,[];", inByte) == nullptr;
}

std::vector<std::string> SplitAtSemicolonsAndSpaces(const std::string& inText)
{
    std::vector<std::string> pieces(1);
    for (const char c : inText) {
        if (c == ';' || c == ' ') {
            pieces.emplace_back();
        } else {
            pieces.back() += c;
        }
    }
    return pieces;
}

bool IsBlank(char inChar)
{
    return inChar == ' ' || inChar == '\t';
}

// Reads the decimal digits at ioPos into outValue; false without a digit or
// when the number does not fit in a signed 64-bit value.
bool ReadDecimal(const std::string& inText, std::size_t& ioPos, std::int64_t& outValue)
{
    const std::size_t begin = ioPos;
    std::int64_t value = 0;
    for (; ioPos < inText.size() && inText[ioPos] >= '0' && inText[ioPos] <= '9'; ++ioPos) {
        const int digit = inText[ioPos] - '0';
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    outValue = value;
    return ioPos > begin;
}

bool ReadLiteral(const std::string& inText, std::size_t& ioPos, char inChar)
{
    if (ioPos < inText.size() && inText[ioPos] == inChar) {
        ++ioPos;
        return true;
    }
    return false;
}

void SkipBlanks(const std::string& inText, std::size_t& ioPos)
{
    while (ioPos < inText.size() && IsBlank(inText[ioPos])) {
        ++ioPos;
    }
}

} // namespace

std::string EncodeRequestTarget(const std::string& inTarget)
{
    std::string encoded;
    encoded.reserve(inTarget.size());
    for (const char c : inTarget) {
        const auto byte = static_cast<unsigned char>(c);
        if (StaysInTarget(byte)) {
            encoded += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof(escape), "%%%02X", byte);
            encoded += escape;
        }
    }
    return encoded;
}

std::string RedactUserInfo(const std::string& inUrl)
{
    const std::size_t schemeEnd = inUrl.find("://");
    const std::size_t authorityStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    std::size_t authorityEnd = inUrl.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos) {
        authorityEnd = inUrl.size();
    }
    const std::size_t at = inUrl.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at == std::string::npos || at < authorityStart) {
        return inUrl;
    }
    return inUrl.substr(0, authorityStart) + inUrl.substr(at + 1);
}

std::string ExtensionOfName(const std::string& inName)
{
    if (inName == "." || inName == "..") {
        return {};
    }
    const std::size_t dot = inName.rfind('.');
    return dot == std::string::npos ? std::string() : inName.substr(dot);
}

std::string FileNameFromContentDisposition(const std::string& inValue)
{
    const std::string key = "filename=";
    for (const std::string& piece : SplitAtSemicolonsAndSpaces(inValue)) {
        if (boost::algorithm::starts_with(piece, key)) {
            std::string name = piece.substr(key.size());
            const std::size_t first = name.find_first_not_of('"');
            if (first == std::string::npos) {
                return {};
            }
            name = name.substr(first);
            return name.substr(0, name.find_last_not_of('"') + 1);
        }
    }
    return {};
}

std::optional<std::int64_t> ParseContentLength(const std::string& inValue, std::int64_t inStart)
{
    std::size_t pos = 0;
    std::int64_t length = 0;
    SkipBlanks(inValue, pos);
    if (!ReadDecimal(inValue, pos, length)) {
        return std::nullopt;
    }
    SkipBlanks(inValue, pos);
    if (pos != inValue.size()) {
        return std::nullopt;
    }
    if (inStart > 0 && length > std::numeric_limits<std::int64_t>::max() - inStart) {
        return std::nullopt;
    }
    return length;
}

std::optional<ContentRange> ParseContentRange(const std::string& inValue)
{
    std::size_t pos = 0;
    SkipBlanks(inValue, pos);
    if (!boost::algorithm::istarts_with(inValue.substr(pos), "bytes")) {
        return std::nullopt;
    }
    pos += 5;
    const std::size_t unitEnd = pos;
    SkipBlanks(inValue, pos);
    ContentRange range;
    if (pos == unitEnd || !ReadDecimal(inValue, pos, range.first) || !ReadLiteral(inValue, pos, '-') ||
        !ReadDecimal(inValue, pos, range.last) || !ReadLiteral(inValue, pos, '/')) {
        return std::nullopt;
    }
    if (!ReadLiteral(inValue, pos, '*') && !ReadDecimal(inValue, pos, range.total)) {
        return std::nullopt;
    }
    SkipBlanks(inValue, pos);
    if (pos != inValue.size() || range.last < range.first || (range.total != -1 && range.last >= range.total)) {
        return std::nullopt;
    }
    return range;
}

} // namespace Corvane::UpdateManager
