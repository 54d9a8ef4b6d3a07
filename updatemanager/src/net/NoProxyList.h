#pragma once

#include <string>

namespace Corvane::UpdateManager {

// Whether a no_proxy value sends the host direct, as curl reads it: "*" alone
// matches every host; otherwise a list split at commas and blanks of host
// names, each matching itself and its subdomains (a leading full stop is
// ignored), and of IP addresses, each with an optional /bits prefix length.
// Names compare without regard to case; a host's trailing full stop and an
// IPv6 host's brackets are ignored. Pure.
bool NoProxyListMatches(const std::string& inList, const std::string& inHost);

} // namespace Corvane::UpdateManager
