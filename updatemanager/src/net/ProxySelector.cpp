/*
 * Picks the proxy for a request from environment variables or, failing those, from the system's
 * settings. Choose first asks AnyVariableSet which of the two decides; they are not mixed within
 * one request. Variables go through Value on each call, and the selector caches none.
 */
#include "updatemanager/src/net/ProxySelector.h"

#include "platform/Environment.h"
#include "updatemanager/src/net/CurrentUserProxySource.h"
#include "updatemanager/src/net/NoProxyList.h"
#include "updatemanager/src/net/SystemProxyChoice.h"

#include <boost/algorithm/string/case_conv.hpp>

#include <utility>
#include <vector>

namespace Corvane::UpdateManager {

namespace {

// Every variable the environment's rules read.
const char* const kVariables[] = {"no_proxy", "NO_PROXY", "http_proxy", "https_proxy",
                                  "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};

} // namespace

ProxySelector::ProxySelector(Lookup inLookup, const SystemProxySource* inSystem)
    : mLookup(std::move(inLookup))
    , mSystem(inSystem)
{
}

ProxySelector ProxySelector::ForThisProcess()
{
    return ProxySelector(
        [](const std::string& inName) -> std::optional<std::string> {
            std::string value;
            if (!::Corvane::Platform::GetEnvironmentValueExactCase(inName, value)) {
                return std::nullopt;
            }
            return value;
        },
        &CurrentUserProxySource::Instance());
}

std::optional<std::string> ProxySelector::Value(const std::string& inName) const
{
    std::optional<std::string> value = mLookup(inName);
    // Lets an empty lower-case variable fall through to the next name.
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}

bool ProxySelector::AnyVariableSet() const
{
    for (const char* name : kVariables) {
        if (Value(name)) {
            return true;
        }
    }
    return false;
}

ProxyChoice ProxySelector::Choose(const std::string& inScheme, const std::string& inHost,
                                  const std::string& inUrl) const
{
    // A variable for another scheme counts too: with only https_proxy set, an http request goes
    // direct and the system's settings are not asked.
    if (mSystem == nullptr || AnyVariableSet()) {
        return ChooseFromEnvironment(inScheme, inHost);
    }
    return ChooseSystemProxy(*mSystem, inScheme, inHost, inUrl.empty() ? inScheme + "://" + inHost + "/" : inUrl);
}

ProxyChoice ProxySelector::ChooseFromEnvironment(const std::string& inScheme, const std::string& inHost) const
{
    std::optional<std::string> noProxy = Value("no_proxy");
    if (!noProxy) {
        // The two lists are not merged: NO_PROXY is read only when no_proxy is unset or empty.
        noProxy = Value("NO_PROXY");
    }
    if (noProxy && NoProxyListMatches(*noProxy, inHost)) {
        // A default ProxyChoice has neither a proxy nor a refusal, which means direct.
        return {};
    }
    const std::string schemeVariable = inScheme + "_proxy";
    // Names tried here must also stand in kVariables, or AnyVariableSet would miss them.
    std::vector<std::string> names{schemeVariable};
    if (inScheme != "http") {
        names.push_back(boost::algorithm::to_upper_copy(schemeVariable));
    }
    names.insert(names.end(), {"all_proxy", "ALL_PROXY"});
    for (const std::string& name : names) {
        if (const std::optional<std::string> url = Value(name)) {
            // The first variable set settles the matter: if its URL is unusable the request is
            // refused, and later names are not tried.
            return ChoiceOfProxyUrl(name, *url);
        }
    }
    return {};
}

} // namespace Corvane::UpdateManager
