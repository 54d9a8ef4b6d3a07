#include "updatemanager/src/trust/TrustedKeys.h"

#include "updatemanager/src/trust/Base64.h"
#include "updatemanager/src/trust/Ed25519.h"

#include <sstream>

namespace Corvane::UpdateManager {

bool ParseTrustedKeys(const std::string& inSetting, std::vector<std::string>& outKeys)
{
    std::vector<std::string> keys;
    std::istringstream items(inSetting);
    for (std::string item; std::getline(items, item, ';');) {
        if (item.empty()) {
            continue;
        }
        std::string key;
        if (!DecodeBase64Strict(item, key) || key.size() != kEd25519KeySize) {
            return false;
        }
        keys.push_back(key);
    }
    outKeys = keys;
    return true;
}

} // namespace Corvane::UpdateManager
