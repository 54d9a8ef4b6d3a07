/*
 * Reads two kinds of proxy list: fixed settings such as "http=host:port", and automatic answers
 * such as "PROXY host:port; DIRECT". ProxyEntryForScheme hands back an entry's text unparsed,
 * while FirstAutoProxy parses entries in order and returns a finished choice.
 */
#include "updatemanager/src/net/SystemProxyList.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <algorithm>
#include <vector>

namespace Corvane::UpdateManager {

const char* const kAutoProxySetting = "the automatic proxy configuration";

namespace {

std::vector<std::string> Split(const std::string& inText, const char* inSeparators)
{
    std::vector<std::string> parts;
    boost::algorithm::split(parts, inText, boost::algorithm::is_any_of(inSeparators),
                            boost::algorithm::token_compress_on);
    // Compression merges adjacent separators, but one at either end still leaves an empty part.
    parts.erase(std::remove(parts.begin(), parts.end(), std::string()), parts.end());
    return parts;
}

// A script's kinds of proxy that cannot carry these requests.
bool IsOtherKind(const std::string& inKeyword)
{
    // Matches by prefix, so SOCKS4 and SOCKS5 count too. The keyword must be in upper case.
    return inKeyword == "HTTPS" || inKeyword.rfind("SOCKS", 0) == 0;
}

} // namespace

std::optional<ProxyServer> ParseSystemProxy(const std::string& inAddress)
{
    return ParseProxyUrl(inAddress, kSystemProxyPort);
}

std::optional<std::string> ProxyEntryForScheme(const std::string& inList, const std::string& inScheme)
{
    std::optional<std::string> unschemed;
    for (const std::string& entry : Split(inList, "; \t\r\n")) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos) {
            // An entry for the scheme wins wherever it stands: "a:80;https=b:81" gives "b:81" for
            // https and "a:80" for http.
            if (!unschemed) {
                unschemed = entry;
            }
        } else if (boost::algorithm::to_lower_copy(entry.substr(0, equals)) == inScheme) {
            return entry.substr(equals + 1);
        }
    }
    return unschemed;
}

ProxyChoice FirstAutoProxy(const std::string& inAnswer)
{
    ProxyChoice firstUnusable;
    for (const std::string& entry : Split(inAnswer, ";")) {
        const std::vector<std::string> words = Split(entry, " \t\r\n");
        if (words.empty()) {
            continue;
        }
        const std::string keyword = boost::algorithm::to_upper_copy(words[0]);
        // Ends the search even after unusable entries: "SOCKS x:1; DIRECT" goes direct.
        if (keyword == "DIRECT") {
            return {};
        }
        std::optional<ProxyServer> proxy;
        if (keyword == "PROXY" || keyword == "HTTP") {
            proxy = words.size() == 2 ? ParseSystemProxy(words[1]) : std::nullopt;
        } else if (words.size() == 1 && !IsOtherKind(keyword)) {
            // A lone word without a keyword is read as an address, from the original spelling.
            proxy = ParseSystemProxy(words[0]);
        }
        if (proxy) {
            return ProxyChoice{proxy, {}, {}};
        }
        // Only the first unusable entry is remembered, and it counts only if no later entry gives
        // a proxy or DIRECT.
        if (!firstUnusable.Refused()) {
            firstUnusable.unusableVariable = kAutoProxySetting;
            firstUnusable.unusableScheme = IsOtherKind(keyword) ? boost::algorithm::to_lower_copy(keyword) : "";
        }
    }
    // Still a default choice, so direct, when the answer held no entries.
    return firstUnusable;
}

} // namespace Corvane::UpdateManager
