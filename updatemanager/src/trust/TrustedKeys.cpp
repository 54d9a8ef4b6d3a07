#include "Corvane/UpdateManager/TrustedKeys.h"

#include "Corvane/UpdateManager/Base64.h"
#include "updatemanager/src/trust/Ed25519.h"

#include <sstream>
#include <utility>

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

bool ReadTrustedKeys(const std::string& inSetting, std::size_t inThreshold, TrustedKeys& outKeys)
{
    std::vector<std::string> rawKeys;
    if (!ParseTrustedKeys(inSetting, rawKeys) || inThreshold == 0 ||
        (!rawKeys.empty() && inThreshold > rawKeys.size())) {
        return false;
    }
    outKeys.rawKeys = std::move(rawKeys);
    outKeys.threshold = inThreshold;
    return true;
}

} // namespace Corvane::UpdateManager
