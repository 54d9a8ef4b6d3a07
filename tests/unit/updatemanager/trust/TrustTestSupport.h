#pragma once

#include <openssl/evp.h>

#include <boost/property_tree/ptree_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

namespace TrustTestSupport {

// An Ed25519 key pair made with OpenSSL, signing through EVP_DigestSign.
class TestSigningKey
{
public:
    TestSigningKey(); // a fresh key
    explicit TestSigningKey(const std::string& inRawSecret); // from a raw 32-byte secret

    std::string RawPublicKey() const;
    std::string KeyId() const;
    std::string Sign(const std::string& inMessage) const;

private:
    std::shared_ptr<EVP_PKEY> mKey;
};

// The maker's key of a test program: one fresh key, made on first use.
const TestSigningKey& MakerKey();

// Bytes from hex digits.
std::string FromHex(const std::string& inHex);

// The "signed" member for the payload, with one signature by each key in order.
boost::property_tree::ptree Envelope(const std::string& inPayload, const std::vector<const TestSigningKey*>& inKeys);

// A manifest for product "sample-product" 2.0.0 issued 2026-12-01T12:00:00Z,
// expiring 2027-03-01T12:00:00Z, with one component; and the answer entry
// that agrees with it (without "signed").
boost::property_tree::ptree SampleManifest();
boost::property_tree::ptree SampleEntry();

// The tree as JSON text.
std::string JsonText(const boost::property_tree::ptree& inTree);

} // namespace TrustTestSupport
