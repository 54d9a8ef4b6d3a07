#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct x509_store_st;

namespace Corvane::Poco {

// Reads the PEM texts, one after another, as one bundle into the store of
// trusted certificates; returns how many certificates and revocation lists
// it added. Those the store holds already count as added without being read
// again. Throws when the bundle cannot be read or holds none.
std::size_t AddAuthoritiesToStore(x509_store_st* ioStore, const std::vector<std::string>& inAuthorities);

// Makes the store read the authorities (AddAuthoritiesToStore) the first time
// it misses an issuer, the way the TLS library reads a hashed folder: reading
// them takes a while, and a server whose issuer the store holds (one of
// SSL_CERT_FILE, say) never needs them. Any thread: the first miss reads
// them once while other misses wait for it. A bundle that cannot be read
// adds nothing and is logged; the miss then stays a miss.
void AddLazyAuthorities(x509_store_st* ioStore, std::vector<std::string> inAuthorities);

} // namespace Corvane::Poco
