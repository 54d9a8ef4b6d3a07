#include "updatemanager/src/download/HttpText.h"

#include <boost/algorithm/string/predicate.hpp>

#include <cstdio>
#include <cstring>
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

} // namespace Corvane::UpdateManager
