#include "Corvane/UpdateManager/Ed25519Signer.h"

#include "updatemanager/src/trust/Ed25519.h"
#include "updatemanager/src/trust/OpenSslBytes.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace Corvane::UpdateManager {

namespace {

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

// Hands OpenSSL the passphrase given in inUser, or none: a missing
// passphrase fails the read instead of prompting.
int GivePassphrase(char* outBuffer, int inSize, int /*inWriting*/, void* inUser)
{
    const auto* passphrase = static_cast<const std::string*>(inUser);
    if (!passphrase || passphrase->size() > static_cast<std::size_t>(inSize)) {
        return -1;
    }
    std::memcpy(outBuffer, passphrase->data(), passphrase->size());
    return static_cast<int>(passphrase->size());
}

// Throws, leaving OpenSSL's error queue empty for whoever calls it next.
[[noreturn]] void Fail(const std::string& inWhat)
{
    ERR_clear_error();
    throw SigningKeyError(inWhat);
}

std::shared_ptr<EVP_PKEY> Owned(EVP_PKEY* inKey)
{
    return std::shared_ptr<EVP_PKEY>(inKey, &EVP_PKEY_free);
}

} // namespace

Ed25519Signer::Ed25519Signer(std::shared_ptr<EVP_PKEY> inKey) : mKey(std::move(inKey)) {}

Ed25519Signer Ed25519Signer::Generate()
{
    EVP_PKEY* key = nullptr;
    const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &key) != 1) {
        Fail("OpenSSL made no Ed25519 key");
    }
    return Ed25519Signer(Owned(key));
}

Ed25519Signer Ed25519Signer::FromPem(const std::string& inPem, const std::optional<std::string>& inPassphrase)
{
    const Bio bio(BIO_new_mem_buf(inPem.data(), static_cast<int>(inPem.size())), &BIO_free);
    const std::string* passphrase = inPassphrase ? &*inPassphrase : nullptr;
    EVP_PKEY* key =
        bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, &GivePassphrase, const_cast<std::string*>(passphrase))
            : nullptr;
    if (!key) {
        Fail(inPassphrase ? "not a PEM private key, or the passphrase is wrong"
                          : "not a PEM private key, or an encrypted one without a passphrase");
    }
    auto owned = Owned(key);
    if (EVP_PKEY_id(key) != EVP_PKEY_ED25519) {
        Fail("not an Ed25519 key");
    }
    return Ed25519Signer(std::move(owned));
}

Ed25519Signer Ed25519Signer::FromPemFile(const boost::filesystem::path& inPath,
                                         const std::optional<std::string>& inPassphrase)
{
    std::ifstream in(inPath.string(), std::ios::binary);
    std::ostringstream pem;
    if (!(pem << in.rdbuf())) {
        throw SigningKeyError("cannot read \"" + inPath.string() + "\"");
    }
    try {
        return FromPem(pem.str(), inPassphrase);
    } catch (const SigningKeyError& e) {
        throw SigningKeyError("\"" + inPath.string() + "\": " + e.what());
    }
}

std::string Ed25519Signer::RawPublicKey() const
{
    std::string raw(kEd25519KeySize, '\0');
    std::size_t length = raw.size();
    if (EVP_PKEY_get_raw_public_key(mKey.get(), reinterpret_cast<unsigned char*>(raw.data()), &length) != 1
        || length != kEd25519KeySize) {
        Fail("the key has no raw public key");
    }
    return raw;
}

std::string Ed25519Signer::KeyId() const
{
    return KeyIdOf(RawPublicKey());
}

std::string Ed25519Signer::Sign(const std::string& inMessage) const
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::string signature(kEd25519SignatureSize, '\0');
    std::size_t length = signature.size();
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, mKey.get()) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                          OpenSslBytes(inMessage), inMessage.size())
               != 1
        || length != kEd25519SignatureSize) {
        Fail("OpenSSL did not sign");
    }
    return signature;
}

std::string Ed25519Signer::ToPem(const std::optional<std::string>& inPassphrase) const
{
    const Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
    const EVP_CIPHER* cipher = inPassphrase ? EVP_aes_256_cbc() : nullptr;
    std::string passphrase = inPassphrase.value_or(std::string());
    if (!bio
        || PEM_write_bio_PKCS8PrivateKey(bio.get(), mKey.get(), cipher, inPassphrase ? passphrase.data() : nullptr,
                                         static_cast<int>(passphrase.size()), nullptr, nullptr)
               != 1) {
        Fail("OpenSSL did not write the key");
    }
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

} // namespace Corvane::UpdateManager
