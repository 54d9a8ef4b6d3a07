#pragma once

#include <openssl/x509.h>

#include <string>
#include <unordered_set>

namespace Corvane::Poco {

// The certificates a trust store already holds, by their DER encoding, so
// that a PEM text holding one of them need not be parsed to be added again
// (the store keeps one copy of a certificate however often it is added).
// Parsing is what costs: a text is only decoded from base 64 here.
// Used by one thread, while nothing else changes the store.
class StoredCertificates
{
public:
    explicit StoredCertificates(X509_STORE* inStore);

    // True when the text is exactly one plain certificate that the store holds.
    bool Holds(const std::string& inPem) const;

private:
    std::unordered_set<std::string> mEncodings;
};

} // namespace Corvane::Poco
