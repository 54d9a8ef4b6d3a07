#include "common/SystemAuthorities.h"

#include "platform/SystemCertificates.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace Corvane::Poco {

namespace {

using Fingerprints = std::set<std::string>;

std::string Fingerprint(const std::string& inDer)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(inDer.data(), inDer.size(), digest, &length, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string Fingerprint(X509* inCertificate)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    X509_digest(inCertificate, EVP_sha256(), digest, &length);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

Fingerprints FingerprintsOf(const std::vector<std::string>& inCertificates)
{
    Fingerprints fingerprints;
    for (const std::string& der : inCertificates) {
        fingerprints.insert(Fingerprint(der));
    }
    return fingerprints;
}

// The disallowed lists of the contexts made so far: a context lives as long
// as the process, and its callback reads its list on any handshake's thread.
// Lists are only added, under the mutex, and never change once added.
std::mutex gListsMutex;
std::deque<Fingerprints> gLists; // guarded by gListsMutex for insertion

int VerifyThenRefuseDisallowed(X509_STORE_CTX* ioStoreContext, void* inDisallowed)
{
    const int verified = X509_verify_cert(ioStoreContext);
    if (verified <= 0) {
        return verified;
    }
    const auto* disallowed = static_cast<const Fingerprints*>(inDisallowed);
    STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(ioStoreContext);
    for (int i = 0; i < sk_X509_num(chain); ++i) {
        if (disallowed->count(Fingerprint(sk_X509_value(chain, i))) != 0) {
            X509_STORE_CTX_set_error(ioStoreContext, X509_V_ERR_CERT_REJECTED);
            return 0;
        }
    }
    return verified;
}

} // namespace

SystemAuthorities::SystemAuthorities(std::vector<std::string> inRoots, std::vector<std::string> inDisallowed)
    : mRoots(std::move(inRoots))
    , mDisallowed(std::move(inDisallowed))
{
}

SystemAuthorities SystemAuthorities::FromSystem()
{
    return SystemAuthorities(::Corvane::Platform::SystemStoreCertificates("ROOT"),
                             ::Corvane::Platform::SystemStoreCertificates("Disallowed"));
}

std::size_t SystemAuthorities::AddRoots(ssl_ctx_st* ioContext) const
{
    X509_STORE* store = SSL_CTX_get_cert_store(ioContext);
    const Fingerprints disallowed = FingerprintsOf(mDisallowed);
    std::size_t added = 0;
    for (const std::string& der : mRoots) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
        const std::unique_ptr<X509, decltype(&X509_free)> certificate(
            d2i_X509(nullptr, &bytes, static_cast<long>(der.size())), &X509_free);
        if (!certificate || disallowed.count(Fingerprint(der)) != 0) {
            continue; // a certificate that does not parse is skipped
        }
        if (X509_STORE_add_cert(store, certificate.get()) == 1) {
            ++added;
        }
    }
    return added;
}

void SystemAuthorities::RefuseDisallowed(ssl_ctx_st* ioContext) const
{
    if (mDisallowed.empty()) {
        return;
    }
    Fingerprints* list = nullptr;
    {
        const std::lock_guard<std::mutex> lock(gListsMutex);
        list = &gLists.emplace_back(FingerprintsOf(mDisallowed));
    }
    SSL_CTX_set_cert_verify_callback(ioContext, &VerifyThenRefuseDisallowed, list);
}

} // namespace Corvane::Poco
