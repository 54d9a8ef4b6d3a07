/*
 * Turns a setting's proxy URL into a proxy or a refusal, and words that refusal.
 */
#include "updatemanager/src/net/ProxyChoice.h"

namespace Corvane::UpdateManager {

ProxyChoice ChoiceOfProxyUrl(const std::string& inSetting, const std::string& inUrl, std::uint16_t inDefaultPort)
{
    ProxyChoice choice;
    choice.proxy = ParseProxyUrl(inUrl, inDefaultPort);
    if (!choice.proxy) {
        // This name is what marks the choice as refused, so inSetting must not be empty.
        choice.unusableVariable = inSetting;
        const std::string scheme = ProxyUrlScheme(inUrl);
        // With "http" the URL itself is at fault, so RefusalText uses its second wording.
        if (scheme != "http") {
            choice.unusableScheme = scheme;
        }
    }
    return choice;
}

std::string RefusalText(const ProxyChoice& inChoice)
{
    if (!inChoice.unusableScheme.empty()) {
        return "Unsupported proxy scheme for " + inChoice.unusableVariable + ": " + inChoice.unusableScheme;
    }
    return "Unusable proxy URL in " + inChoice.unusableVariable;
}

} // namespace Corvane::UpdateManager
