#include "app/BuildTrust.h"

#include <utility>
#include <vector>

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
    std::vector<std::string> rawKeys;
    if (!UpdateManager::ParseTrustedKeys(inKeys, rawKeys) || inThreshold == 0 ||
        (!rawKeys.empty() && inThreshold > rawKeys.size())) {
        return false;
    }
    Keys().rawKeys = std::move(rawKeys);
    Keys().threshold = inThreshold;
    return true;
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
