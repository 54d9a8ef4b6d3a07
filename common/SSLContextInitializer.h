#pragma once

#include <string>

namespace Corvane::Poco {

// Installs, once per process, the default client TLS context that verifies
// servers against the built-in authorities and the TLS library's default
// locations (which honour SSL_CERT_FILE and SSL_CERT_DIR).
class SSLContextInitializer
{
public:
    SSLContextInitializer();
    virtual ~SSLContextInitializer();

    SSLContextInitializer(const SSLContextInitializer&) = delete;
    SSLContextInitializer& operator=(const SSLContextInitializer&) = delete;

    static constexpr const char* kPassphraseHandlerName = "MyEmptyPassphraseHandler";

private:
    // Writes the authorities to a temporary file in the folder and builds the
    // context from it; false when this folder does not work.
    static bool InstallContextFrom(const std::string& inFolder);
    static void InstallRefusingContext();
};

} // namespace Corvane::Poco
