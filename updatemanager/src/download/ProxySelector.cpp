#include "updatemanager/src/download/ProxySelector.h"

#include "platform/Environment.h"
#include "updatemanager/src/download/NoProxyList.h"

#include <boost/algorithm/string/case_conv.hpp>

#include <utility>
#include <vector>

namespace Corvane::UpdateManager {

ProxySelector::ProxySelector(Lookup inLookup)
    : mLookup(std::move(inLookup))
{
}

ProxySelector ProxySelector::FromEnvironment()
{
    return ProxySelector([](const std::string& inName) -> std::optional<std::string> {
        std::string value;
        if (!::Corvane::Platform::GetEnvironmentValueExactCase(inName, value)) {
            return std::nullopt;
        }
        return value;
    });
}

std::optional<std::string> ProxySelector::Value(const std::string& inName) const
{
    std::optional<std::string> value = mLookup(inName);
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}

ProxyChoice ProxySelector::Choose(const std::string& inScheme, const std::string& inHost) const
{
    std::optional<std::string> noProxy = Value("no_proxy");
    if (!noProxy) {
        noProxy = Value("NO_PROXY");
    }
    if (noProxy && NoProxyListMatches(*noProxy, inHost)) {
        return {};
    }
    const std::string schemeVariable = inScheme + "_proxy";
    std::vector<std::string> names{schemeVariable};
    if (inScheme != "http") {
        names.push_back(boost::algorithm::to_upper_copy(schemeVariable));
    }
    names.insert(names.end(), {"all_proxy", "ALL_PROXY"});
    for (const std::string& name : names) {
        if (const std::optional<std::string> url = Value(name)) {
            ProxyChoice choice;
            choice.proxy = ParseProxyUrl(*url);
            if (!choice.proxy) {
                choice.unusableVariable = name;
            }
            return choice;
        }
    }
    return {};
}

} // namespace Corvane::UpdateManager
