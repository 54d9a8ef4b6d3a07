#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Poco::Net {
class Context;
} // namespace Poco::Net

namespace Corvane::Poco {

// Installs, once per process, the default client TLS context that verifies
// servers against the built-in authorities (read on the first issuer the
// context holds no other way, see LazyAuthorities), the TLS library's
// default locations (which honour SSL_CERT_FILE and SSL_CERT_DIR) and the system's
// store of roots (Windows), never trusting what the system disallows. The
// authorities go to the context from memory: no file is written. Reading them
// takes a while, so the context is built on a thread of its own, started by the
// first initializer; whoever opens a TLS connection calls WaitUntilReady
// first. The SSL manager guards its own state; the set-up's future is
// guarded by a mutex.
class SSLContextInitializer
{
public:
    SSLContextInitializer();
    virtual ~SSLContextInitializer();

    SSLContextInitializer(const SSLContextInitializer&) = delete;
    SSLContextInitializer& operator=(const SSLContextInitializer&) = delete;

    static constexpr const char* kPassphraseHandlerName = "MyEmptyPassphraseHandler";

    // Reads the PEM texts, one after another, as one bundle into the
    // context's store of trusted certificates; returns how many certificates
    // and revocation lists it added. Throws when the bundle cannot be read
    // or holds none.
    static std::size_t AddAuthorities(::Poco::Net::Context& ioContext, const std::vector<std::string>& inAuthorities);

    // Returns once the context of the process is installed (at once when no
    // set-up was started); throws what a set-up that installed none threw.
    static void WaitUntilReady();

private:
    static void SetUp();
    // Builds the context with the built-in authorities; false when it fails.
    static bool InstallContext();
    static void InstallRefusingContext();
};

} // namespace Corvane::Poco
