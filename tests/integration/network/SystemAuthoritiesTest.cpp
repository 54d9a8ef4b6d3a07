// The system's stores in a client context: roots trusted from memory,
// disallowed certificates never trusted, whichever list holds them.
#include "common/SSLContextInitializer.h"
#include "common/SystemAuthorities.h"
#include "tests/integration/network/TlsFixture.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

using Corvane::Poco::SSLContextInitializer;
using Corvane::Poco::SystemAuthorities;

namespace {

std::string TestCaPem()
{
    return TestSupport::ReadFile(TestSupport::TestCertificates() / "ca.pem");
}

std::string TestCaDer()
{
    const std::string pem = TestCaPem();
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                        &BIO_free);
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(
        PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), &X509_free);
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate.get(), &der);
    std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

// A context that trusts nothing of its own: no default locations.
Poco::Net::Context::Ptr BareContext()
{
    Poco::Net::Context::Params params;
    params.loadDefaultCAs = false;
    params.verificationMode = Poco::Net::Context::VERIFY_STRICT;
    return new Poco::Net::Context(Poco::Net::Context::CLIENT_USE, params);
}

} // namespace

class SystemAuthoritiesTest : public TlsTest
{
protected:
    // True when a GET of /f.txt over the context is answered 200.
    static bool Fetches(const Poco::Net::Context::Ptr& inContext)
    {
        try {
            Poco::Net::HTTPSClientSession session("localhost", sNginx->HttpsPort(), inContext);
            Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, "/f.txt", "HTTP/1.1");
            session.sendRequest(request);
            Poco::Net::HTTPResponse response;
            session.receiveResponse(response);
            return response.getStatus() == Poco::Net::HTTPResponse::HTTP_OK;
        } catch (const Poco::Exception&) {
            return false;
        }
    }
};

TEST_F(SystemAuthoritiesTest, RootsThatParseAreTrusted)
{
    const Poco::Net::Context::Ptr context = BareContext();
    ASSERT_FALSE(Fetches(context)) << "nothing is trusted yet";
    const SystemAuthorities system({"not a certificate", TestCaDer(), ""}, {});
    EXPECT_EQ(system.AddRoots(context->sslContext()), 1u) << "what does not parse is skipped";
    system.RefuseDisallowed(context->sslContext());
    EXPECT_TRUE(Fetches(context));
}

TEST_F(SystemAuthoritiesTest, DisallowedCertificatesAreNeverTrusted)
{
    struct Case {
        const char* what;
        bool builtIn; // the test CA comes in the built-in list
        bool inRoots; // and in the system's roots
    };
    for (const Case& c : {Case{"in the roots too", false, true}, Case{"in the built-in list", true, false},
                          Case{"in both", true, true}}) {
        SCOPED_TRACE(c.what);
        Poco::Net::Context::Ptr context = BareContext();
        if (c.builtIn) {
            SSLContextInitializer::AddAuthorities(*context, {TestCaPem()});
        }
        const SystemAuthorities system(c.inRoots ? std::vector<std::string>{TestCaDer()} : std::vector<std::string>{},
                                       {TestCaDer()});
        EXPECT_EQ(system.AddRoots(context->sslContext()), 0u);
        system.RefuseDisallowed(context->sslContext());
        EXPECT_FALSE(Fetches(context));
    }
}
