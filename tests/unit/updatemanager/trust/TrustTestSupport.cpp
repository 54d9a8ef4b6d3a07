#include "tests/unit/updatemanager/trust/TrustTestSupport.h"

#include "Corvane/UpdateManager/Base64.h"
#include "updatemanager/src/trust/Ed25519.h"
#include "updatemanager/src/trust/SignedEnvelope.h"

#include <boost/property_tree/json_parser.hpp>

#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace TrustTestSupport {

namespace {

using Tree = boost::property_tree::ptree;

const unsigned char* Bytes(const std::string& inText)
{
    return reinterpret_cast<const unsigned char*>(inText.data());
}

std::shared_ptr<EVP_PKEY> Owned(EVP_PKEY* inKey)
{
    if (!inKey) {
        throw std::runtime_error("OpenSSL made no Ed25519 key");
    }
    return std::shared_ptr<EVP_PKEY>(inKey, &EVP_PKEY_free);
}

EVP_PKEY* Generated()
{
    EVP_PKEY* key = nullptr;
    const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    if (context && EVP_PKEY_keygen_init(context.get()) == 1) {
        EVP_PKEY_keygen(context.get(), &key);
    }
    return key;
}

Tree Array(const std::vector<Tree>& inItems)
{
    Tree array;
    for (const Tree& item : inItems) {
        array.push_back({"", item});
    }
    return array;
}

Tree Object(std::initializer_list<std::pair<const char*, std::string>> inMembers)
{
    Tree object;
    for (const auto& [name, value] : inMembers) {
        object.put(name, value);
    }
    return object;
}

} // namespace

TestSigningKey::TestSigningKey() : mKey(Owned(Generated())) {}

const TestSigningKey& MakerKey()
{
    static const TestSigningKey key;
    return key;
}

TestSigningKey::TestSigningKey(const std::string& inRawSecret)
    : mKey(Owned(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, Bytes(inRawSecret), inRawSecret.size())))
{
}

std::string TestSigningKey::RawPublicKey() const
{
    std::string raw(32, '\0');
    std::size_t length = raw.size();
    if (EVP_PKEY_get_raw_public_key(mKey.get(), reinterpret_cast<unsigned char*>(raw.data()), &length) != 1) {
        throw std::runtime_error("no raw public key");
    }
    raw.resize(length);
    return raw;
}

std::string TestSigningKey::KeyId() const
{
    return Corvane::UpdateManager::KeyIdOf(RawPublicKey());
}

std::string TestSigningKey::Sign(const std::string& inMessage) const
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, mKey.get()) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                          Bytes(inMessage), inMessage.size())
               != 1) {
        throw std::runtime_error("OpenSSL did not sign");
    }
    signature.resize(length);
    return signature;
}

std::string FromHex(const std::string& inHex)
{
    std::string bytes;
    for (std::size_t at = 0; at + 1 < inHex.size(); at += 2) {
        bytes += static_cast<char>(std::stoi(inHex.substr(at, 2), nullptr, 16));
    }
    return bytes;
}

Tree Envelope(const std::string& inPayload, const std::vector<const TestSigningKey*>& inKeys)
{
    using Corvane::UpdateManager::EncodeBase64;
    const std::string message = Corvane::UpdateManager::kManifestSigningPrefix + inPayload;
    std::vector<Tree> signatures;
    for (const TestSigningKey* key : inKeys) {
        Tree signature;
        signature.put("keyid", key->KeyId());
        signature.put("sig", EncodeBase64(key->Sign(message)));
        signatures.push_back(signature);
    }
    Tree envelope;
    envelope.put("payload", EncodeBase64(inPayload));
    envelope.add_child("signatures", Array(signatures));
    return envelope;
}

Tree SampleManifest()
{
    const Tree component = Object({{"name", "Plug-in"}, {"kind", "plugin"}, {"hash", "h1"}, {"version", "1.1"},
                                   {"file", "plugin.zip"}, {"size", "99"}, {"sha256", std::string(64, 'c')},
                                   {"md5", std::string(32, 'd')}});
    Tree manifest = Object({{"format", "1"}, {"type", "soft"}, {"sku", "sample-product"}, {"product_id", "sp-1"},
                            {"platform", "windows"}, {"version", "2.0.0"}, {"issued", "2026-12-01T12:00:00Z"},
                            {"expires", "2027-03-01T12:00:00Z"}});
    manifest.add_child("installer", Object({{"name", "sample-product-2.0.0.exe"}, {"size", "1234"},
                                            {"sha256", std::string(64, 'a')}, {"md5", std::string(32, 'b')}}));
    manifest.add_child("components", Array({component}));
    return manifest;
}

Tree SampleEntry()
{
    const Tree component = Object({{"name", "Plug-in"}, {"kind", "plugin"}, {"hash", "h1"}, {"version", "1.1"},
                                   {"permalink", "http://127.0.0.1:47380/files/plugin.zip"}, {"size", "99"},
                                   {"sha256", std::string(64, 'c')}, {"checksum", std::string(32, 'd')}});
    Tree entry = Object({{"product_sku", "sample-product"}, {"version", "2.0.0"},
                         {"permalink", "http://127.0.0.1:47380/files/sample-product-2.0.0.exe"}, {"size", "1234"},
                         {"sha256", std::string(64, 'a')}, {"checksum", std::string(32, 'b')}});
    entry.add_child("components", Array({component}));
    return entry;
}

std::string JsonText(const Tree& inTree)
{
    std::ostringstream text;
    boost::property_tree::write_json(text, inTree, false);
    return text.str();
}

} // namespace TrustTestSupport
