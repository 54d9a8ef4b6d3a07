#include "common/SSLContextInitializer.h"

#include "common/BuiltInAuthorities.h"
#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/ExceptionText.h"
#include "common/LazyAuthorities.h"
#include "common/MyEmptyPassphraseHandler.h"
#include "common/MyRejectCertificateHandler.h"
#include "common/SystemAuthorities.h"

#include <Poco/Crypto/Crypto.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/PrivateKeyFactory.h>
#include <Poco/Net/SSLManager.h>
#include <openssl/ssl.h>

#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace Corvane::Poco {

namespace {

const char* const kCipherList = "ALL:!ADH:!LOW:!EXP:!MD5:@STRENGTH";

::Poco::Net::Context::Params ContextParams()
{
    ::Poco::Net::Context::Params params;
    params.verificationMode = ::Poco::Net::Context::VERIFY_RELAXED;
    params.verificationDepth = 9;
    params.loadDefaultCAs = true;
    params.cipherList = kCipherList;
    return params;
}

std::mutex gSetUpMutex;
std::shared_future<void> gSetUp; // guarded by gSetUpMutex: the running or finished set-up

void InstallClientContext(::Poco::Net::Context::Ptr inContext)
{
    ::Poco::Net::SSLManager::instance().initializeClient(
        new MyEmptyPassphraseHandler(false), new MyRejectCertificateHandler(false), inContext);
}

} // namespace

SSLContextInitializer::SSLContextInitializer()
{
    ::Poco::Net::initializeSSL();
    ::Poco::Net::SSLManager& manager = ::Poco::Net::SSLManager::instance();
    if (manager.privateKeyFactoryMgr().hasFactory(kPassphraseHandlerName)) {
        return; // already set up in this process
    }
    CLOG(LogChannels::kInit, LogLevels::Debug, "Setting up the TLS client context");
    manager.privateKeyFactoryMgr().setFactory(
        kPassphraseHandlerName, new ::Poco::Net::PrivateKeyFactoryImpl<MyEmptyPassphraseHandler>());
    const std::lock_guard<std::mutex> lock(gSetUpMutex);
    gSetUp = std::async(std::launch::async, &SSLContextInitializer::SetUp).share();
}

SSLContextInitializer::~SSLContextInitializer()
{
    try {
        WaitUntilReady();
    } catch (const std::exception&) {
        // the set-up failed without a context; nothing is left to release but the library
    }
    // Only the use of the library is released: the network library's own
    // uninitialise also shuts the SSL manager down, which would drop the
    // context installed for the whole process when any one owner goes.
    ::Poco::Crypto::uninitializeCrypto();
}

std::size_t SSLContextInitializer::AddAuthorities(::Poco::Net::Context& ioContext,
                                                  const std::vector<std::string>& inAuthorities)
{
    return AddAuthoritiesToStore(SSL_CTX_get_cert_store(ioContext.sslContext()), inAuthorities);
}

void SSLContextInitializer::WaitUntilReady()
{
    std::shared_future<void> setUp;
    {
        const std::lock_guard<std::mutex> lock(gSetUpMutex);
        setUp = gSetUp;
    }
    if (setUp.valid()) {
        setUp.get();
    }
}

void SSLContextInitializer::SetUp()
{
    if (!InstallContext()) {
        InstallRefusingContext();
    }
}

bool SSLContextInitializer::InstallContext()
{
    try {
        ::Poco::Net::Context::Ptr context = new ::Poco::Net::Context(::Poco::Net::Context::CLIENT_USE, ContextParams());
        // Read on the first issuer the store misses: most of the set-up's time otherwise.
        AddLazyAuthorities(SSL_CTX_get_cert_store(context->sslContext()), BuiltInAuthorities());
        const SystemAuthorities system = SystemAuthorities::FromSystem();
        const std::size_t fromSystem = system.AddRoots(context->sslContext());
        system.RefuseDisallowed(context->sslContext());
        CLOG(LogChannels::kInit, LogLevels::Info, "Trusted authorities from the system's store: " << fromSystem);
        InstallClientContext(context);
    } catch (const std::exception& e) {
        CLOG(LogChannels::kInit, LogLevels::Error, "Cannot create the TLS client context: " << DescribeException(e));
        return false;
    }
    CLOG(LogChannels::kInit, LogLevels::Info, "TLS client context ready");
    return true;
}

void SSLContextInitializer::InstallRefusingContext()
{
    // Without a working context, HTTPS must fail rather than go unverified:
    // a context that trusts no authority refuses every server.
    ::Poco::Net::Context::Params params;
    params.verificationMode = ::Poco::Net::Context::VERIFY_STRICT;
    params.loadDefaultCAs = false;
    params.cipherList = kCipherList;
    CLOG(LogChannels::kInit, LogLevels::Error, "No TLS client context could be set up; HTTPS requests will fail");
    InstallClientContext(new ::Poco::Net::Context(::Poco::Net::Context::CLIENT_USE, params));
}

} // namespace Corvane::Poco
