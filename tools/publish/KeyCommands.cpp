#include "tools/publish/KeyCommands.h"

#include "tools/publish/ReleasePublisher.h"

#include "updatemanager/src/trust/Base64.h"
#include "updatemanager/src/trust/Ed25519Signer.h"

#include <Poco/Exception.h>
#include <Poco/File.h>

#include <boost/filesystem/operations.hpp>

#include <fstream>

namespace fs = boost::filesystem;
using Corvane::UpdateManager::Ed25519Signer;
using Corvane::UpdateManager::SigningKeyError;

namespace Corvane::Publish {

namespace {

// Makes the file, failing when it exists, and leaves it to its owner before
// anything is written to it.
void CreatePrivateFile(const std::string& inPath)
{
    bool created = false;
    try {
        created = ::Poco::File(inPath).createFile();
    } catch (const ::Poco::Exception& e) {
        throw PublishError("Cannot create \"" + inPath + "\": " + e.displayText());
    }
    if (!created) {
        throw PublishError("\"" + inPath + "\" exists; a key file is never overwritten");
    }
    boost::system::error_code error;
    fs::permissions(inPath, fs::owner_read | fs::owner_write, error);
    if (error) {
        fs::remove(inPath, error);
        throw PublishError("Cannot make \"" + inPath + "\" private to its owner");
    }
}

} // namespace

std::string GenerateKeyFile(const std::string& inPath, const std::optional<std::string>& inPassphrase)
{
    try {
        const Ed25519Signer key = Ed25519Signer::Generate();
        const std::string pem = key.ToPem(inPassphrase);
        CreatePrivateFile(inPath);
        std::ofstream out(inPath, std::ios::binary);
        out << pem;
        out.close();
        if (!out) {
            boost::system::error_code ignored;
            fs::remove(inPath, ignored);
            throw PublishError("Cannot write \"" + inPath + "\"");
        }
        return UpdateManager::EncodeBase64(key.RawPublicKey());
    } catch (const SigningKeyError& e) {
        throw PublishError(std::string("Cannot make a key: ") + e.what());
    }
}

std::string PublicKeyOfFile(const std::string& inPath, const std::optional<std::string>& inPassphrase)
{
    try {
        return UpdateManager::EncodeBase64(Ed25519Signer::FromPemFile(inPath, inPassphrase).RawPublicKey());
    } catch (const SigningKeyError& e) {
        throw PublishError(std::string("Cannot read the key ") + e.what());
    }
}

} // namespace Corvane::Publish
