#pragma once

#include "updatemanager/src/net/ProxyChoice.h"

#include <optional>
#include <string>

namespace Corvane::UpdateManager {

// How the system writes proxies. Pure functions.

// A system proxy without a port means this one.
constexpr std::uint16_t kSystemProxyPort = 80;

// What unusableVariable says of the automatic configuration's answer.
extern const char* const kAutoProxySetting;

// A proxy of the system's settings: "[http://]host[:port]", port 80 when none
// is given. Nothing when it cannot be used.
std::optional<ProxyServer> ParseSystemProxy(const std::string& inAddress);

// The entry of a fixed proxy list that serves inScheme: the list is one
// "host:port", or entries "scheme=host:port" separated by ';' or blanks; the
// scheme's own entry wins, else the first entry without a scheme. Nothing
// when no entry serves it (the request goes direct).
std::optional<std::string> ProxyEntryForScheme(const std::string& inList, const std::string& inScheme);

// The choice an automatic configuration's answer makes: entries separated by
// ';', each "PROXY host:port", "DIRECT" or a bare "host:port" (as the system
// passes the script's answer on), the first usable one taken (direct for an
// empty answer). SOCKS and HTTPS proxies and malformed entries are skipped;
// an answer with nothing else is refused, naming the first one's scheme.
ProxyChoice FirstAutoProxy(const std::string& inAnswer);

} // namespace Corvane::UpdateManager
