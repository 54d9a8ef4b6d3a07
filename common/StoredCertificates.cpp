#include "common/StoredCertificates.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <cstring>
#include <memory>

namespace Corvane::Poco {

namespace {

std::string EncodingOf(X509* inCertificate)
{
    unsigned char* bytes = nullptr;
    const int length = i2d_X509(inCertificate, &bytes);
    if (length <= 0) {
        return {};
    }
    std::string encoding(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    OPENSSL_free(bytes);
    return encoding;
}

// The DER of a text that holds one "CERTIFICATE" block without headers and
// nothing after it; empty for anything else.
std::string PlainCertificateEncoding(const std::string& inPem)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> input(BIO_new_mem_buf(inPem.data(), static_cast<int>(inPem.size())),
                                                    &BIO_free);
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    ERR_set_mark(); // a text that is not such a block leaves no error behind
    std::string encoding;
    if (input && PEM_read_bio(input.get(), &name, &header, &data, &length) == 1 &&
        std::strcmp(name, PEM_STRING_X509) == 0 && header[0] == '\0' && length > 0) {
        encoding.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    }
    const std::size_t end = inPem.find("-----END");
    if (end != std::string::npos && inPem.find("-----BEGIN", end) != std::string::npos) {
        encoding.clear(); // more than one block
    }
    ERR_pop_to_mark();
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_free(data);
    return encoding;
}

} // namespace

StoredCertificates::StoredCertificates(X509_STORE* inStore)
{
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(inStore);
    for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
        X509* certificate = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i));
        if (certificate != nullptr) {
            mEncodings.insert(EncodingOf(certificate));
        }
    }
    mEncodings.erase(std::string());
}

bool StoredCertificates::Holds(const std::string& inPem) const
{
    const std::string encoding = PlainCertificateEncoding(inPem);
    return !encoding.empty() && mEncodings.count(encoding) > 0;
}

} // namespace Corvane::Poco
