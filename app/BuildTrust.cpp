#include "app/BuildTrust.h"

namespace Corvane::Updater {

namespace {

UpdateManager::TrustedKeys& Keys()
{
    static UpdateManager::TrustedKeys keys;
    return keys;
}

} // namespace

bool SetBuildTrust(const std::string& inKeys, std::size_t inThreshold)
{
    return UpdateManager::ReadTrustedKeys(inKeys, inThreshold, Keys());
}

UpdateManager::AnswerTrust MakeAnswerTrust(const std::string& inAffinity)
{
    if (Keys().Empty()) {
        return {};
    }
    return UpdateManager::AnswerTrust(Keys(), UpdateManager::TrustStateStore(UpdateManager::TrustStateStore::DefaultFolder()),
                                      inAffinity);
}

} // namespace Corvane::Updater
