/*
 * Decides whether a host matches a no_proxy list. The host is stripped of brackets and trailing
 * full stop and tried as an IP address once; the outcome settles whether the entries are compared
 * as addresses or as names. The first match ends the search.
 */
#include "updatemanager/src/net/NoProxyList.h"

#include <Poco/Net/IPAddress.h>
#include <Poco/NumberParser.h>
#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <vector>

namespace Corvane::UpdateManager {

namespace {

using ::Poco::Net::IPAddress;

std::string BareHost(std::string inHost)
{
    if (inHost.size() >= 2 && inHost.front() == '[' && inHost.back() == ']') {
        inHost = inHost.substr(1, inHost.size() - 2);
    }
    if (!inHost.empty() && inHost.back() == '.') {
        inHost.pop_back();
    }
    return inHost;
}

// "address" or "address/bits", compared with the host's address.
bool AddressMatches(const std::string& inEntry, const IPAddress& inHost)
{
    const std::size_t slash = inEntry.find('/');
    IPAddress entry;
    // Without a slash substr takes the whole entry. The families must agree before the masking
    // below, which combines addresses of one length.
    if (!IPAddress::tryParse(BareHost(inEntry.substr(0, slash)), entry) || entry.family() != inHost.family()) {
        return false;
    }
    if (slash == std::string::npos) {
        return entry == inHost;
    }
    unsigned bits = 0;
    // length() counts bytes, so the width is 32 for IPv4 and 128 for IPv6.
    const unsigned width = entry.length() * 8;
    if (!::Poco::NumberParser::tryParseUnsigned(inEntry.substr(slash + 1), bits) || bits > width) {
        return false;
    }
    const IPAddress mask(bits, entry.family());
    return (entry & mask) == (inHost & mask);
}

bool NameMatches(std::string inEntry, const std::string& inHost)
{
    if (!inEntry.empty() && inEntry.front() == '.') {
        inEntry.erase(0, 1);
    }
    inEntry = BareHost(inEntry);
    if (inEntry.empty() || !boost::algorithm::iends_with(inHost, inEntry)) {
        return false;
    }
    return inHost.size() == inEntry.size() || inHost[inHost.size() - inEntry.size() - 1] == '.';
}

} // namespace

bool NoProxyListMatches(const std::string& inList, const std::string& inHost)
{
    if (boost::algorithm::trim_copy(inList) == "*") {
        return true;
    }
    const std::string host = BareHost(inHost);
    IPAddress address;
    const bool isAddress = IPAddress::tryParse(host, address);
    std::vector<std::string> entries;
    boost::algorithm::split(entries, inList, boost::algorithm::is_any_of(", \t"), boost::algorithm::token_compress_on);
    for (const std::string& entry : entries) {
        // A separator at either end of the list, or an empty list, yields an empty entry.
        if (entry.empty()) {
            continue;
        }
        if (isAddress ? AddressMatches(entry, address) : NameMatches(entry, host)) {
            return true;
        }
    }
    return false;
}

} // namespace Corvane::UpdateManager
