/*
 * Text functions for HTTP: they encode request targets, mask credentials in URLs meant for logs,
 * and read Content-Disposition, Content-Length and Content-Range values. Redaction of a single URL
 * and of URLs inside running text both rest on UserInfoEnd, so they cut credentials by the same
 * rule. The two numeric header parsers pass one position through SkipBlanks, ReadDecimal and
 * ReadLiteral, which move it past what they accept, and succeed only when it reaches the end of
 * the value. No state is kept between calls.
 */
#include "updatemanager/src/net/HttpText.h"

#include <Poco/Exception.h>
#include <Poco/URI.h>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/replace.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace Corvane::UpdateManager {

namespace {

// '%' is among the characters that do not stay, so an escape already in the target is escaped
// again: "%20" becomes "%2520". Blanks, control characters and bytes above 0x7E fail the range
// test.
bool StaysInTarget(unsigned char inByte)
{
    if (inByte < 0x21 || inByte > 0x7E) {
        return false;
    }
    return std::strchr("%<>{}|\\\"^`!*'()$,[];", inByte) == nullptr;
}

std::vector<std::string> SplitAtSemicolonsAndSpaces(const std::string& inText)
{
    // Starts with one empty piece so that back() is valid from the first character. Adjacent
    // separators leave empty pieces: "a; b" gives "a", "" and "b".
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
        // Tests before multiplying, because signed overflow is undefined. With value
        // 922337203685477580 a digit 7 still fits (the limit is 9223372036854775807), while for a
        // digit 8 the bound drops to 922337203685477579 and the number is refused.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    outValue = value;
    // Without a digit outValue has still been set to 0, so callers must go by the result.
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

// What stands for user information in logs.
const char* const kRedacted = "***";

std::size_t AuthorityEnd(const std::string& inText, std::size_t inBegin)
{
    // Without a delimiter find_first_of gives npos, the largest size_t, which min turns into the
    // text's length.
    return std::min(inText.find_first_of("/?#", inBegin), inText.size());
}

bool ParsesAsAuthority(const std::string& inAuthority)
{
    // The scheme in front makes Poco read the text as host and port. Its constructor throws on a
    // port that is not a number, as in "user:pass".
    try {
        ::Poco::URI uri("http://" + inAuthority);
        return true;
    } catch (const ::Poco::Exception&) {
        return false;
    }
}

// Where the user information of the URL whose authority starts at inBegin
// ends (its '@'): the authority's last '@'. A '/', '?' or '#' left raw in a
// password ends the authority early, which then does not parse: the user
// information runs to the text's last '@', inLastAt.
std::optional<std::size_t> UserInfoEnd(const std::string& inText, std::size_t inBegin, std::size_t inLastAt)
{
    const std::string authority = inText.substr(inBegin, AuthorityEnd(inText, inBegin) - inBegin);
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        return inBegin + at;
    }
    if (inLastAt != std::string::npos && inLastAt > inBegin + authority.size() && !ParsesAsAuthority(authority)) {
        return inLastAt;
    }
    return std::nullopt;
}

std::size_t AuthorityStart(const std::string& inUrl)
{
    const std::size_t schemeEnd = inUrl.find("://");
    // Without "://" the text is taken to begin with the authority, as in "user:pw@proxy:8080".
    return schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
}

// Text is cut into words at blanks, at characters no URL holds and at quotes
// (an escaped one, \", stays in its word).
bool IsTokenEnd(const std::string& inText, std::size_t inPos)
{
    const char c = inText[inPos];
    if (c == '"') {
        // The test for position 0 comes first, as there is no character before it to look at.
        return inPos == 0 || inText[inPos - 1] != '\\';
    }
    return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '<' || c == '>';
}

// Every URL in one word, JSON's escaped slashes read as slashes.
std::string RedactUrlsInToken(std::string inToken)
{
    // Only a word holding an escaped "://" is unescaped; a "\/" in other words is left as it
    // stands.
    if (inToken.find(":\\/\\/") != std::string::npos) {
        boost::algorithm::replace_all(inToken, "\\/", "/");
    }
    // Taken after the replacement above, which shifts positions.
    const std::size_t lastAt = inToken.rfind('@');
    std::string redacted;
    std::size_t copied = 0;
    for (std::size_t from = inToken.find("://"); from != std::string::npos; from = inToken.find("://", from)) {
        from += 3;
        if (const std::optional<std::size_t> end = UserInfoEnd(inToken, from, lastAt)) {
            redacted.append(inToken, copied, from - copied).append(kRedacted);
            copied = *end;
            // Going on behind the user information keeps a "://" inside a password from being
            // taken for another URL.
            from = *end;
        }
    }
    return redacted.append(inToken, copied, std::string::npos);
}

} // namespace

std::string EncodeRequestTarget(const std::string& inTarget)
{
    std::string encoded;
    encoded.reserve(inTarget.size());
    for (const char c : inTarget) {
        // Made unsigned so that byte 0xE4 prints as "E4"; a negative char would be widened to a
        // far longer hexadecimal number.
        const auto byte = static_cast<unsigned char>(c);
        if (StaysInTarget(byte)) {
            encoded += c;
        } else {
            // Room for '%', two digits and the terminating null.
            char escape[4];
            std::snprintf(escape, sizeof(escape), "%%%02X", byte);
            encoded += escape;
        }
    }
    return encoded;
}

std::string RedactUserInfo(const std::string& inUrl)
{
    const std::size_t begin = AuthorityStart(inUrl);
    const std::optional<std::size_t> end = UserInfoEnd(inUrl, begin, inUrl.rfind('@'));
    // The rest is taken from the '@' on, so the '@' stays after the mask. A URL without user
    // information comes back unchanged.
    return end ? inUrl.substr(0, begin) + kRedacted + inUrl.substr(*end) : inUrl;
}

std::string UserInfoOf(const std::string& inUrl)
{
    const std::size_t begin = AuthorityStart(inUrl);
    const std::string authority = inUrl.substr(begin, AuthorityEnd(inUrl, begin) - begin);
    const std::size_t at = authority.rfind('@');
    return at == std::string::npos ? std::string() : authority.substr(0, at);
}

std::string RedactUrlsInText(const std::string& inText)
{
    std::string redacted;
    redacted.reserve(inText.size());
    std::size_t pos = 0;
    while (pos < inText.size()) {
        if (IsTokenEnd(inText, pos)) {
            // Separators are copied one by one, so the text keeps its spacing and quotes.
            redacted += inText[pos++];
            continue;
        }
        std::size_t end = pos;
        // The character at pos is known not to end a word, so the word holds at least one
        // character and the outer loop advances.
        while (end < inText.size() && !IsTokenEnd(inText, end)) {
            ++end;
        }
        redacted += RedactUrlsInToken(inText.substr(pos, end - pos));
        pos = end;
    }
    return redacted;
}

std::string ExtensionOfName(const std::string& inName)
{
    if (inName == "." || inName == "..") {
        return {};
    }
    const std::size_t dot = inName.rfind('.');
    // The full stop is part of the result: "a.tar.gz" gives ".gz", and ".profile" gives the whole
    // name.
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
            // The name now starts with a character other than a quote, so find_last_not_of finds
            // one. Quotes inside the name stay.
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
    // Anything left over refuses the whole value, so "12, 12" is not read as 12.
    if (pos != inValue.size()) {
        return std::nullopt;
    }
    // The sum is checked by subtraction, which cannot overflow for a positive inStart; with any
    // other start the sum cannot exceed the limit.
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
    // '*' leaves total at its default of -1. ReadDecimal takes no sign, so a number in the value
    // cannot be mistaken for that mark.
    if (!ReadLiteral(inValue, pos, '*') && !ReadDecimal(inValue, pos, range.total)) {
        return std::nullopt;
    }
    SkipBlanks(inValue, pos);
    // Positions count from 0 and last is inclusive: "bytes 0-9/10" is the whole resource, "bytes
    // 0-10/10" is refused.
    if (pos != inValue.size() || range.last < range.first || (range.total != -1 && range.last >= range.total)) {
        return std::nullopt;
    }
    return range;
}

} // namespace Corvane::UpdateManager
