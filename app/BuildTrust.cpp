/*
 * Keeps the trusted keys and their threshold in one static that SetBuildTrust fills and
 * ApplyBuildTrust hands to a manager, so setting must come first.
 */
#include "app/BuildTrust.h"

namespace Corvane::Updater {

namespace {

// Written once by main before the application starts.
struct BuildKeys {
    std::string keys;
    std::size_t threshold = 1;
};

BuildKeys& Keys()
{
    static BuildKeys keys;
    return keys;
}

} // namespace

bool SetBuildTrust(const std::string& inKeys, std::size_t inThreshold)
{
    if (!UpdateManager::UpdateManager::KeysUsable(inKeys, inThreshold)) {
        return false;
    }
    // Reached only with usable keys, so a refused call leaves the earlier pair unchanged.
    Keys() = {inKeys, inThreshold};
    return true;
}

void ApplyBuildTrust(UpdateManager::UpdateManager& ioManager, const std::string& inAffinity)
{
    ioManager.TrustKeys(Keys().keys, Keys().threshold, inAffinity);
}

} // namespace Corvane::Updater
