#include "ctl/CheckCommand.h"

#include "ctl/CheckOutput.h"
#include "ctl/CommonOptions.h"
#include "ctl/ExitCode.h"

#include <Corvane/UpdateManager/CheckForUpdate.h>

namespace Corvane::Ctl {

namespace {

const std::string kSkuOption = "--product-sku";
const std::string kInstalledOption = "--installed-version";
const std::string kTypeOption = "--type";

UpdateManager::CheckRequest RequestOf(const CommandContext& inContext)
{
    const UpdateManager::CheckRequest defaults;
    UpdateManager::CheckRequest request;
    request.sku = inContext.options.Value(kSkuOption);
    request.type = inContext.options.Value(kTypeOption, defaults.type);
    request.installedVersion = inContext.options.Value(kInstalledOption, defaults.installedVersion);
    request.serverUrl = ServerUrl(inContext);
    request.headers = RequestHeaders(inContext);
    request.trustedKeys = inContext.settings.trustedKeys;
    request.signatureThreshold = inContext.settings.signatureThreshold;
    request.affinity = inContext.options.Value(kAffinityOption);
    return request;
}

int RunCheck(const CommandContext& inContext)
{
    const UpdateManager::CheckRequest request = RequestOf(inContext);
    const UpdateManager::CheckResult result = UpdateManager::CheckForUpdate(request);
    if (!result.error.empty()) {
        inContext.err << result.error << "\n";
        return kCannotTell;
    }
    if (inContext.options.Flag(kJsonOption)) {
        PrintCheckJson(inContext.out, request, result);
    } else {
        PrintCheckText(inContext.out, request, result);
    }
    return result.updateAvailable ? kUpdateAvailable : kNothingPending;
}

} // namespace

const Command& CheckCommand()
{
    static const Command command = {
        "check",
        "Ask the server whether an update exists for one product; download nothing.",
        {},
        {
            {kSkuOption, "SKU", "the product's SKU", true},
            {kInstalledOption, "V", "the installed version (default 0.0)"},
            {kTypeOption, "T", "the product's type (default soft)"},
        },
        &RunCheck,
    };
    return command;
}

} // namespace Corvane::Ctl
