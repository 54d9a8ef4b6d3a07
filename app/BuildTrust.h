#pragma once

#include "Corvane/UpdateManager/UpdateManager.h"

#include <cstddef>
#include <string>

namespace Corvane::Updater {

// The keys the program trusts, from the executable's build settings
// (UPDATER_TRUSTED_KEYS, UPDATER_SIGNATURE_THRESHOLD, see buildsettings/BuildSettings.h). Set once by main before
// the application starts, read after; without it no key is trusted.
// False, with nothing set, when the keys do not parse.
bool SetBuildTrust(const std::string& inKeys, std::size_t inThreshold);

// Gives the manager the program's trust in resources answers: the build's
// keys, with the product's state in the user's folder under inAffinity.
void ApplyBuildTrust(UpdateManager::UpdateManager& ioManager, const std::string& inAffinity);

} // namespace Corvane::Updater
