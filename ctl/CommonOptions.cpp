#include "ctl/CommonOptions.h"

namespace Corvane::Ctl {

const std::vector<OptionSpec>& CommonOptions()
{
    static const std::vector<OptionSpec> options = {
        {kServerOption, "URL", "resources server (default: the built-in one)"},
        {kAffinityOption, "A", "affinity sent to the server, as the updater sends it"},
        {kJsonOption, "", "print one JSON document on stdout instead of text"},
    };
    return options;
}

std::string ServerUrl(const CommandContext& inContext)
{
    return inContext.options.Value(kServerOption, inContext.settings.defaultServerUrl);
}

std::map<std::string, std::string> RequestHeaders(const CommandContext& inContext)
{
    const std::string affinity = inContext.options.Value(kAffinityOption);
    if (affinity.empty()) {
        return {};
    }
    return {{inContext.settings.affinityHeader, affinity}};
}

} // namespace Corvane::Ctl
