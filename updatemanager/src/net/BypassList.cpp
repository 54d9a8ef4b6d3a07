#include "updatemanager/src/net/BypassList.h"

#include <Poco/Glob.h>
#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/split.hpp>

#include <vector>

namespace Corvane::UpdateManager {

namespace {

// A name without a full stop; an IPv6 address is no name.
bool IsLocalName(const std::string& inHost)
{
    return !inHost.empty() && inHost.find_first_of(".:") == std::string::npos;
}

bool EntryMatches(const std::string& inEntry, const std::string& inHost)
{
    if (boost::algorithm::iequals(inEntry, "<local>")) {
        return IsLocalName(inHost);
    }
    // Only '*' is a wildcard here: the glob's other special characters stand for themselves.
    std::string pattern;
    for (const char c : inEntry) {
        if (c == '?' || c == '[' || c == ']' || c == '\\') {
            pattern += '\\';
        }
        pattern += c;
    }
    return ::Poco::Glob(pattern, ::Poco::Glob::GLOB_CASELESS).match(inHost);
}

} // namespace

bool BypassListMatches(const std::string& inList, const std::string& inHost)
{
    std::vector<std::string> entries;
    boost::algorithm::split(entries, inList, boost::algorithm::is_any_of("; \t\r\n"),
                            boost::algorithm::token_compress_on);
    for (const std::string& entry : entries) {
        if (!entry.empty() && EntryMatches(entry, inHost)) {
            return true;
        }
    }
    return false;
}

} // namespace Corvane::UpdateManager
