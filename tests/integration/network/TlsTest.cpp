/*
 * Checks which certificates the updater accepts, both through whole HTTPS requests and directly on
 * OpenSSL stores. The TlsTest cases use the fixture's nginx or the default client context of
 * Poco's SSLManager, which is shared by the whole process. The TlsAuthorities cases build a store
 * or context of their own, so they start with no authorities and need no server. ReadCertificate,
 * Verifies and ObjectsIn serve them together: one parses a certificate, one tries it against a
 * store, and one counts what the store holds before and after.
 */
#include "common/BuiltInAuthorities.h"
#include "common/LazyAuthorities.h"
#include "common/SSLContextInitializer.h"
#include "tests/integration/network/NetworkTestEnvironment.h"
#include "tests/integration/network/TlsFixture.h"

#include "tests/support/LogCapture.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/SSLManager.h>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace fs = boost::filesystem;
using Corvane::UpdateManager::HttpClient;

using StorePtr = std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)>;
using CertificatePtr = std::unique_ptr<X509, decltype(&X509_free)>;

CertificatePtr ReadCertificate(const std::string& inPem)
{
    // The BIO reads straight from the string's memory and is gone on return, while the certificate
    // has its own storage. Text without a readable certificate gives a null pointer, which callers
    // must test before use.
    std::unique_ptr<BIO, decltype(&BIO_free)> input(BIO_new_mem_buf(inPem.data(), static_cast<int>(inPem.size())), &BIO_free);
    return CertificatePtr(PEM_read_bio_X509(input.get(), nullptr, nullptr, nullptr), &X509_free);
}

// Whether the store verifies the certificate (no other certificate given).
bool Verifies(X509_STORE* inStore, X509* inCertificate)
{
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(), &X509_STORE_CTX_free);
    // Compared with 1 because X509_verify_cert can also return a negative value on an error, which
    // a plain truth test would take for success.
    return X509_STORE_CTX_init(context.get(), inStore, inCertificate, nullptr) == 1 &&
           X509_verify_cert(context.get()) == 1;
}

int ObjectsIn(X509_STORE* inStore)
{
    // The object list belongs to the store and is not freed here.
    return sk_X509_OBJECT_num(X509_STORE_get0_objects(inStore));
}

std::size_t EntriesIn(const fs::path& inFolder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(inFolder), fs::directory_iterator()));
}

TEST_F(TlsTest, TrustedCertificateForTheHostIsAccepted)
{
    // Both hosts are loopback, so a certificate that names another host is not covered here; that
    // takes a network namespace.
    EXPECT_EQ(FetchResult(Url(sNginx->HttpsPort())), HttpClient::kResultComplete);
    EXPECT_EQ(FetchResult(Url(sNginx->HttpsPort(), "127.0.0.1")), HttpClient::kResultComplete);
}

TEST_F(TlsTest, UntrustedAuthorityIsRefusedWithTheHandlersLine)
{
    // Must exist before the fetch, as the lines looked for below are written while it runs.
    TestSupport::LogCapture log;
    EXPECT_EQ(FetchResult(Url(sNginx->UntrustedPort())), HttpClient::kResultNoResponse);
    EXPECT_TRUE(log.Contains("| web         | error   | Certificate refused: "));
    // The text stops at "valid from: ", so the test does not depend on the certificate's dates.
    EXPECT_TRUE(log.Contains("issuer: CN=Untrusted Test CA; subject: CN=rogue; common name: rogue; valid from: "));
    EXPECT_TRUE(log.Contains("Error connecting to " + Url(sNginx->UntrustedPort()) + ": "));
}

TEST_F(TlsTest, SecondInitializerChangesNothing)
{
    TestSupport::LogCapture log;
    const auto before = Poco::Net::SSLManager::instance().defaultClientContext();
    {
        // The block also ends the second initializer's life, so its destructor as well as its
        // constructor must leave the default context alone: same pointer, no log line, and a fetch
        // that still works.
        Corvane::Poco::SSLContextInitializer second;
    }
    EXPECT_EQ(Poco::Net::SSLManager::instance().defaultClientContext(), before);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(FetchResult(Url(sNginx->HttpsPort())), HttpClient::kResultComplete);
}

TEST_F(TlsTest, NoTemporaryAuthoritiesFileRemains)
{
    EXPECT_EQ(EntriesInTempFolderAfterSetUp(), 0u);
}

// They are read on the first issuer the store misses: from then on it holds every one.
TEST_F(TlsTest, EveryBuiltInAuthorityIsTrusted)
{
    // This store is shared by the process, so an earlier test may or may not have caused a miss
    // already. Verifying the rogue certificate forces one here, which makes the count below
    // independent of the test order.
    X509_STORE* store = SSL_CTX_get_cert_store(Poco::Net::SSLManager::instance().defaultClientContext()->sslContext());
    const CertificatePtr rogue = ReadCertificate(TestSupport::ReadFile(TestSupport::TestCertificates() / "rogue.pem"));
    ASSERT_TRUE(rogue);
    EXPECT_FALSE(Verifies(store, rogue.get())); // a miss
    std::size_t missing = 0;
    for (const std::string& pem : Corvane::Poco::BuiltInAuthorities()) {
        std::unique_ptr<BIO, decltype(&BIO_free)> input(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
        std::unique_ptr<X509, decltype(&X509_free)> certificate(PEM_read_bio_X509(input.get(), nullptr, nullptr, nullptr),
                                                                &X509_free);
        ASSERT_TRUE(certificate);
        std::unique_ptr<X509_OBJECT, decltype(&X509_OBJECT_free)> wanted(X509_OBJECT_new(), &X509_OBJECT_free);
        X509_OBJECT_set1_X509(wanted.get(), certificate.get());
        // The match compares the certificate itself and not just its subject, so an authority of
        // the same name with other contents counts as missing.
        missing += X509_OBJECT_retrieve_match(X509_STORE_get0_objects(store), wanted.get()) == nullptr ? 1 : 0;
    }
    // Without this check an empty list would pass, as the loop would have nothing to miss.
    EXPECT_GT(Corvane::Poco::BuiltInAuthorities().size(), 0u);
    EXPECT_EQ(missing, 0u);
}

// Nothing is read before the store misses an issuer; the miss reads the whole
// bundle once, and a chain to one of its authorities then verifies.
TEST(TlsAuthorities, LazyAuthoritiesAreReadOnTheFirstMiss)
{
    const fs::path pki = TestSupport::TestCertificates();
    StorePtr store(X509_STORE_new(), &X509_STORE_free);
    // The leaf needs just one of the two authorities, yet the count goes from 0 to 2 at the first
    // verification, since the miss reads the whole bundle. The second verification finds its
    // issuer in the store, and the count stays at 2.
    Corvane::Poco::AddLazyAuthorities(store.get(), {TestSupport::ReadFile(pki / "rogue-ca.pem"),
                                                    TestSupport::ReadFile(pki / "ca.pem")});
    EXPECT_EQ(ObjectsIn(store.get()), 0);
    const CertificatePtr leaf = ReadCertificate(TestSupport::ReadFile(pki / "localhost.pem"));
    ASSERT_TRUE(leaf);
    EXPECT_TRUE(Verifies(store.get(), leaf.get()));
    EXPECT_EQ(ObjectsIn(store.get()), 2);
    EXPECT_TRUE(Verifies(store.get(), leaf.get()));
    EXPECT_EQ(ObjectsIn(store.get()), 2);
}

// A bundle that cannot be read adds nothing: the miss stays a miss.
TEST(TlsAuthorities, UnreadableLazyAuthoritiesTrustNothing)
{
    StorePtr store(X509_STORE_new(), &X509_STORE_free);
    // The PEM markers are there but the body is not base64, so reading fails inside a block rather
    // than finding none.
    Corvane::Poco::AddLazyAuthorities(store.get(), {"-----BEGIN CERTIFICATE-----\n@@@@\n-----END CERTIFICATE-----"});
    const CertificatePtr leaf = ReadCertificate(TestSupport::ReadFile(TestSupport::TestCertificates() / "localhost.pem"));
    ASSERT_TRUE(leaf);
    EXPECT_FALSE(Verifies(store.get(), leaf.get()));
    EXPECT_EQ(ObjectsIn(store.get()), 0);
}

// As with a CA file: a bundle that cannot be read, or holds nothing, is refused.
TEST(TlsAuthorities, UnreadableOrEmptyBundleIsRefused)
{
    using Corvane::Poco::SSLContextInitializer;
    Poco::Net::Context context(Poco::Net::Context::CLIENT_USE, Poco::Net::Context::Params());
    // The three refusals differ: no bundle at all, text without a PEM block, and a block whose
    // body cannot be decoded.
    EXPECT_THROW(SSLContextInitializer::AddAuthorities(context, {}), std::runtime_error);
    EXPECT_THROW(SSLContextInitializer::AddAuthorities(context, {"no certificate here"}), std::runtime_error);
    EXPECT_THROW(SSLContextInitializer::AddAuthorities(
                     context, {"-----BEGIN CERTIFICATE-----\n@@@@\n-----END CERTIFICATE-----"}),
                 std::runtime_error);
    const std::string ca = TestSupport::ReadFile(TestSupport::TestCertificates() / "ca.pem");
    // The refused calls leave the context usable, and the return value counts the one authority
    // added.
    EXPECT_EQ(SSLContextInitializer::AddAuthorities(context, {ca}), 1u);
}

// An authority the store already holds counts as added and stays one entry;
// the others are read as before, and one that cannot be read still fails.
TEST(TlsAuthorities, AuthoritiesTheStoreHoldsCountOnce)
{
    using Corvane::Poco::SSLContextInitializer;
    const std::string ca = TestSupport::ReadFile(TestSupport::TestCertificates() / "ca.pem");
    const std::string rogue = TestSupport::ReadFile(TestSupport::TestCertificates() / "rogue-ca.pem");
    Poco::Net::Context context(Poco::Net::Context::CLIENT_USE, Poco::Net::Context::Params());
    ASSERT_EQ(SSLContextInitializer::AddAuthorities(context, {ca}), 1u);
    // The store holds ca already, so the call returns 2 for the authorities given while the store
    // grows from 1 to 2 entries, not to 3.
    EXPECT_EQ(SSLContextInitializer::AddAuthorities(context, {ca, rogue}), 2u);
    EXPECT_EQ(sk_X509_OBJECT_num(X509_STORE_get0_objects(SSL_CTX_get_cert_store(context.sslContext()))), 2);
    // One string may hold several certificates: the two joined by a line break count as 2,
    // although both are already held.
    EXPECT_EQ(SSLContextInitializer::AddAuthorities(context, {ca + "\n" + rogue}), 2u);
    EXPECT_THROW(SSLContextInitializer::AddAuthorities(
                     context, {ca, "-----BEGIN CERTIFICATE-----\n@@@@\n-----END CERTIFICATE-----"}),
                 std::runtime_error);
}
