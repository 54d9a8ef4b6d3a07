#include "tools/publish/KeyCommands.h"

#include "tools/publish/ReleasePublisher.h"

#include "Corvane/UpdateManager/Base64.h"
#include "Corvane/UpdateManager/Ed25519Signer.h"

#include "platform/PrivateFile.h"
#include "platform/SystemError.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;
using Corvane::UpdateManager::Ed25519Signer;
using Corvane::UpdateManager::SigningKeyError;

namespace Corvane::Publish {

namespace {

// Writes the text to a new file readable by its owner only from its creation
// on; an existing file, or a link, is left as it is.
void WritePrivateFile(const std::string& inPath, const std::string& inText)
{
    Platform::PrivateFile file;
    int error = 0;
    const Platform::PrivateFile::Creation creation = Platform::PrivateFile::Create(inPath, file, error);
    if (creation == Platform::PrivateFile::Creation::Exists) {
        throw PublishError("\"" + inPath + "\" exists; a key file is never overwritten");
    }
    if (creation != Platform::PrivateFile::Creation::Created) {
        throw PublishError("Cannot create \"" + inPath + "\": " + Platform::SystemErrorText(error));
    }
    if (!file.Write(inText, error)) {
        file.Close();
        boost::system::error_code ignored;
        fs::remove(inPath, ignored);
        throw PublishError("Cannot write \"" + inPath + "\": " + Platform::SystemErrorText(error));
    }
}

} // namespace

std::string GenerateKeyFile(const std::string& inPath, const std::optional<std::string>& inPassphrase)
{
    try {
        const Ed25519Signer key = Ed25519Signer::Generate();
        const std::string pem = key.ToPem(inPassphrase);
        WritePrivateFile(inPath, pem);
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
