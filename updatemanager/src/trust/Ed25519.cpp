#include "updatemanager/src/trust/Ed25519.h"

#include "common/EvpDigest.h"
#include "updatemanager/src/trust/OpenSslBytes.h"

#include <openssl/evp.h>

#include <memory>

namespace Corvane::UpdateManager {

namespace {

constexpr std::size_t kKeyIdBytes = 8;

} // namespace

bool VerifyEd25519(const std::string& inRawKey, const std::string& inMessage, const std::string& inSignature)
{
    if (inRawKey.size() != kEd25519KeySize || inSignature.size() != kEd25519SignatureSize) {
        return false;
    }
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, OpenSslBytes(inRawKey), inRawKey.size()), &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    return EVP_DigestVerify(context.get(), OpenSslBytes(inSignature), inSignature.size(), OpenSslBytes(inMessage),
                            inMessage.size())
           == 1;
}

std::string KeyIdOf(const std::string& inRawKey)
{
    return ToLowerHex(Sha256Of(inRawKey).substr(0, kKeyIdBytes));
}

} // namespace Corvane::UpdateManager
