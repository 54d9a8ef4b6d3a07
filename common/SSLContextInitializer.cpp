#include "common/SSLContextInitializer.h"

#include "common/BuiltInAuthorities.h"
#include "common/CLog.h"
#include "common/ExceptionText.h"
#include "common/MyEmptyPassphraseHandler.h"
#include "common/MyRejectCertificateHandler.h"
#include "common/Paths.h"
#include "common/Resources.h"

#include <Poco/Crypto/Crypto.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/PrivateKeyFactory.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace Corvane::Poco {

namespace {

const char* const kChannel = "init";
const char* const kCipherList = "ALL:!ADH:!LOW:!EXP:!MD5:@STRENGTH";

::Poco::Net::Context::Params ContextParams(const std::string& inCaLocation)
{
    ::Poco::Net::Context::Params params;
    params.caLocation = inCaLocation;
    params.verificationMode = ::Poco::Net::Context::VERIFY_RELAXED;
    params.verificationDepth = 9;
    params.loadDefaultCAs = true;
    params.cipherList = kCipherList;
    return params;
}

void InstallClientContext(::Poco::Net::Context::Ptr inContext)
{
    ::Poco::Net::SSLManager::instance().initializeClient(
        new MyEmptyPassphraseHandler(false), new MyRejectCertificateHandler(false), inContext);
}

std::vector<std::string> CandidateFolders()
{
    std::vector<std::string> folders{std::string()};
    folders.push_back(CSingleton<Resources>::Instance().GetResourcesFolder());
    std::string profile;
    if (GetKnownFolderPath(KnownFolder::Profile, profile)) {
        folders.push_back(profile);
    }
    return folders;
}

void WriteAuthorities(const std::string& inPath)
{
    std::ofstream file(inPath, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file) {
        throw std::runtime_error("Cannot open the authorities file " + inPath);
    }
    for (const std::string& authority : BuiltInAuthorities()) {
        file << authority << "\n";
    }
    file.close();
    if (!file) {
        throw std::runtime_error("Cannot write the authorities file " + inPath);
    }
}

} // namespace

SSLContextInitializer::SSLContextInitializer()
{
    ::Poco::Net::initializeSSL();
    ::Poco::Net::SSLManager& manager = ::Poco::Net::SSLManager::instance();
    if (manager.privateKeyFactoryMgr().hasFactory(kPassphraseHandlerName)) {
        return; // already set up in this process
    }
    CLOG(kChannel, LogLevels::Debug, "Setting up the TLS client context");
    manager.privateKeyFactoryMgr().setFactory(
        kPassphraseHandlerName, new ::Poco::Net::PrivateKeyFactoryImpl<MyEmptyPassphraseHandler>());
    for (const std::string& folder : CandidateFolders()) {
        if (InstallContextFrom(folder)) {
            return;
        }
    }
    InstallRefusingContext();
}

SSLContextInitializer::~SSLContextInitializer()
{
    // Only the use of the library is released: the network library's own
    // uninitialise also shuts the SSL manager down, which would drop the
    // context installed for the whole process when any one owner goes.
    ::Poco::Crypto::uninitializeCrypto();
}

bool SSLContextInitializer::InstallContextFrom(const std::string& inFolder)
{
    // The file is removed when this object goes, whatever happens below.
    ::Poco::TemporaryFile caFile(inFolder.empty() ? ::Poco::Path::temp() : inFolder);
    try {
        CLOG(kChannel, LogLevels::Debug, "Writing the trusted authorities to " << caFile.path());
        WriteAuthorities(caFile.path());
    } catch (const std::exception& e) {
        CLOG(kChannel, LogLevels::Error, "Cannot write the trusted authorities: " << DescribeException(e));
        return false;
    }
    try {
        InstallClientContext(new ::Poco::Net::Context(::Poco::Net::Context::CLIENT_USE, ContextParams(caFile.path())));
    } catch (const std::exception& e) {
        CLOG(kChannel, LogLevels::Error, "Cannot create the TLS client context: " << DescribeException(e));
        return false;
    }
    CLOG(kChannel, LogLevels::Info, "TLS client context ready");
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
    CLOG(kChannel, LogLevels::Error, "No TLS client context could be set up; HTTPS requests will fail");
    InstallClientContext(new ::Poco::Net::Context(::Poco::Net::Context::CLIENT_USE, params));
}

} // namespace Corvane::Poco
