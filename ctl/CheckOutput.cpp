#include "ctl/CheckOutput.h"

#include "ctl/JsonObject.h"

namespace Corvane::Ctl {

void PrintCheckText(std::ostream& ioOut, const UpdateManager::CheckRequest& inRequest,
                    const UpdateManager::CheckResult& inResult)
{
    if (inResult.updateAvailable) {
        ioOut << inRequest.sku << ": update available: " << inRequest.installedVersion << " -> "
              << inResult.latestVersion << " (" << inResult.size << " bytes)\n";
    } else {
        ioOut << inRequest.sku << ": up to date (latest " << inResult.latestVersion << ")\n";
    }
}

void PrintCheckJson(std::ostream& ioOut, const UpdateManager::CheckRequest& inRequest,
                    const UpdateManager::CheckResult& inResult)
{
    JsonObject json;
    json.Add("sku", inRequest.sku)
        .Add("type", inRequest.type)
        .Add("installed", inRequest.installedVersion)
        .Add("latest", inResult.latestVersion)
        .Add("update_available", inResult.updateAvailable)
        .Add("size", inResult.size)
        .Add("permalink", inResult.permalink)
        .Add("release_notes", inResult.releaseNotes)
        .Add("signed", inResult.isSigned);
    ioOut << json.Text() << "\n";
}

} // namespace Corvane::Ctl
