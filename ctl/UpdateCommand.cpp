/*
 * Brings the products of a definition file up to date in one polling loop. RunUpdate scans, checks
 * the named skus, asks the server, and lets SelectUpdates split the products into updates to run
 * and reports that are already final. DriveUpdates then polls the manager until no update is
 * running, with InstallVerdicts passing install results to the updates and UpdateProgress showing
 * them. The finished updates join the reports, which feed both the output and the exit code. The
 * vector of updates is shared by reference, so it must not grow once the loop has begun.
 */
#include "ctl/UpdateCommand.h"

#include "ctl/CommonOptions.h"
#include "ctl/DefinitionScan.h"
#include "ctl/ExitCode.h"
#include "ctl/ProductQuery.h"
#include "ctl/ProductUpdate.h"
#include "ctl/UpdateOutput.h"
#include "ctl/UpdateProgress.h"
#include "platform/Interrupts.h"

#include <Corvane/UpdateManager/IEventListener.h>
#include <Corvane/UpdateManager/InstallFinishedEvent.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace Corvane::Ctl {

namespace {

using UpdateManager::ProductRecord;
using UpdateManager::ProductStatus;

const std::string kSkuOption = "--product-sku";
constexpr std::chrono::milliseconds kPassInterval{50};

std::vector<std::string> NamedSkus(const CommandContext& inContext)
{
    // Empty when the option was not used, which SelectUpdates takes as no filter.
    const auto it = inContext.options.values.find(kSkuOption);
    return it == inContext.options.values.end() ? std::vector<std::string>{} : it->second;
}

bool Named(const std::vector<std::string>& inNamed, const std::string& inSku)
{
    return std::find(inNamed.begin(), inNamed.end(), inSku) != inNamed.end();
}

// False, with each sku the definition does not list on stderr, when one is named that it does not.
bool NamedSkusListed(const CommandContext& inContext, const ScannedDefinition& inScanned)
{
    // The loop does not stop at the first unlisted sku, so one run reports them all.
    bool listed = true;
    for (const std::string& sku : NamedSkus(inContext)) {
        const auto& products = inScanned.products;
        if (std::none_of(products.begin(), products.end(),
                         [&sku](const UpdateManager::LocalProductInfo& inInfo) { return inInfo.sku == sku; })) {
            inContext.err << "The definition file " << inContext.options.operands.front() << " does not list " << sku
                          << "\n";
            listed = false;
        }
    }
    return listed;
}

UpdateReport ReportOf(const ProductRecord& inProduct, const std::string& inFrom, bool inFailed,
                      const std::string& inError)
{
    // The target version is the server's latest even for a failed update, so it does not prove
    // what is installed.
    return {inProduct.mLocalInfo.sku, inProduct.mLocalInfo.type, inFrom, inProduct.mLatestVersion, inFailed, inError};
}

UpdateProgress::Mode ProgressMode(const CommandContext& inContext)
{
    // The JSON document goes to the same stream as the progress, so the progress must be quiet for
    // the output to stay one document.
    if (inContext.options.Flag(kJsonOption)) {
        return UpdateProgress::Mode::Quiet;
    }
    return Platform::OutputIsTerminal() ? UpdateProgress::Mode::Terminal : UpdateProgress::Mode::Lines;
}

bool AnyRunning(const std::vector<ProductUpdate>& inUpdates)
{
    // False for an empty vector, so with nothing selected DriveUpdates returns without a pass.
    return std::any_of(inUpdates.begin(), inUpdates.end(), [](const ProductUpdate& inUpdate) {
        return inUpdate.Result() == ProductUpdate::Outcome::Running;
    });
}

// Hands each install's verdict to its product's update. On the manager's owner thread.
class InstallVerdicts : public IEventListener<UpdateManager::InstallFinishedEvent>
{
public:
    InstallVerdicts(UpdateManager::UpdateManager& ioManager, std::vector<ProductUpdate>& ioUpdates)
        : mManager(ioManager), mUpdates(ioUpdates)
    {
        mManager.AddListener(this);
    }
    ~InstallVerdicts() override { mManager.RemoveListener(this); }
    // A copy would unregister itself on destruction without ever having been registered.
    InstallVerdicts(const InstallVerdicts&) = delete;
    InstallVerdicts& operator=(const InstallVerdicts&) = delete;

    void OnEvent(const UpdateManager::InstallFinishedEvent& inEvent) override
    {
        for (ProductUpdate& update : mUpdates) {
            // An uninstall event can carry the same key, so the flag is tested as well.
            if (update.Product().Key() == inEvent.mKey && !inEvent.mUninstall) {
                update.InstallFinished(inEvent.mSucceeded);
            }
        }
    }

private:
    UpdateManager::UpdateManager& mManager;
    std::vector<ProductUpdate>& mUpdates;
};

// Runs the periodic pair until every update has ended; true when Ctrl+C stopped it.
bool DriveUpdates(const CommandContext& inContext, UpdateManager::UpdateManager& ioManager,
                  std::vector<ProductUpdate>& ioUpdates)
{
    UpdateProgress progress(inContext.out, ProgressMode(inContext), ioUpdates);
    const InstallVerdicts verdicts(ioManager, ioUpdates);
    bool interrupted = false;
    while (AnyRunning(ioUpdates)) {
        // Interrupt is sent once to each update, but the loop goes on until none is running, so an
        // update that needs time to wind down still gets its passes.
        if (!interrupted && Platform::InterruptRequested()) {
            interrupted = true;
            for (ProductUpdate& update : ioUpdates) {
                update.Interrupt();
            }
        }
        std::this_thread::sleep_for(kPassInterval);
        // The order counts: the manager first refreshes states and processes finished installs,
        // then each update follows what it finds, and only then is the progress shown, so it
        // reflects this pass.
        ioManager.UpdateProductStates();
        ioManager.ProcessFinishedInstalls();
        for (ProductUpdate& update : ioUpdates) {
            update.Follow();
        }
        progress.Show();
    }
    return interrupted;
}

// The products to update: those in "update needed" (or already downloaded),
// of the named ones when skus are named. A named one with nothing to update
// goes to outReports: up to date, or failed when its status is another.
std::vector<ProductUpdate> SelectUpdates(const CommandContext& inContext, UpdateManager::UpdateManager& ioManager,
                                         const ProductRecords& inProducts, std::vector<UpdateReport>& outReports)
{
    const std::vector<std::string> named = NamedSkus(inContext);
    std::vector<ProductUpdate> updates;
    for (const ProductRecord* product : inProducts) {
        // The match is on sku alone, so two listed products with one sku and different types are
        // both selected. Naming a sku twice does not select a product twice, as the loop runs over
        // the products.
        const bool selected = named.empty() || Named(named, product->mLocalInfo.sku);
        if (selected && (product->Status() == ProductStatus::UpdateNeeded ||
                         product->Status() == ProductStatus::InstallerAvailable)) {
            updates.emplace_back(ioManager, *product);
        } else if (selected && !named.empty()) {
            // Without named skus, a product with nothing to update is left out of the reports and
            // does not affect the exit code. A named one whose status is not UpToDate counts as
            // failed and makes the run return kFailed.
            const bool upToDate = product->Status() == ProductStatus::UpToDate;
            const std::string status = ProductStatusName(product->Status());
            const std::string error = upToDate ? "" : "nothing to update: " + status;
            outReports.push_back(ReportOf(*product, product->mLocalInfo.version, !upToDate, error));
        }
    }
    return updates;
}

int RunUpdate(const CommandContext& inContext)
{
    // Comes before the scan and the server request, which may take a while; DriveUpdates acts on
    // an interrupt at the start of a pass.
    Platform::CatchInterrupts();
    const std::optional<ScannedDefinition> scanned = ScanDefinition(inContext);
    if (!scanned || !NamedSkusListed(inContext, *scanned)) {
        return kCannotTell;
    }
    UpdateManager::UpdateManager manager("", ServerUrl(inContext), RequestHeaders(inContext));
    const std::optional<ProductRecords> products = AskServer(inContext, manager, scanned->products);
    if (!products) {
        return kCannotTell;
    }
    std::vector<UpdateReport> reports;
    std::vector<ProductUpdate> updates = SelectUpdates(inContext, manager, *products, reports);
    // The vector is complete before the first Start, so no started update is moved by its growth.
    for (ProductUpdate& update : updates) {
        update.Start();
    }
    const bool interrupted = DriveUpdates(inContext, manager, updates);
    for (const ProductUpdate& update : updates) {
        // No update is Running by now, and every result other than UpToDate counts as a failure.
        const bool failed = update.Result() != ProductUpdate::Outcome::UpToDate;
        reports.push_back(ReportOf(update.Product(), update.InstalledBefore(), failed, update.Error()));
    }
    if (inContext.options.Flag(kJsonOption)) {
        PrintUpdateJson(inContext.out, reports);
    } else {
        PrintUpdateText(inContext.out, inContext.err, reports);
    }
    const bool anyFailed =
        std::any_of(reports.begin(), reports.end(), [](const UpdateReport& inReport) { return inReport.failed; });
    // An interrupted run returns kFailed even if every update still ended up to date.
    return interrupted || anyFailed ? kFailed : kNothingPending;
}

} // namespace

const Command& UpdateCommand()
{
    static const Command command = {
        "update",
        "Download and install every product of a definition file that needs an update (or the named ones).",
        {"DEFINITION"},
        {{kSkuOption, "SKU", "update only this product (repeatable)", false, true}},
        &RunUpdate,
    };
    return command;
}

} // namespace Corvane::Ctl
