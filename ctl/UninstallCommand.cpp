/*
 * Runs the uninstaller of one product and waits for its verdict. RunUninstall scans the definition
 * file, checks that it lists the wanted key, hands the scanned products to a manager and launches
 * the uninstall there. AwaitUninstall then polls the manager, while an UninstallWatch picks out
 * the event that ends this uninstall. The products must be added before the launch, so that the
 * manager knows the key.
 */
#include "ctl/UninstallCommand.h"

#include "ctl/CommonOptions.h"
#include "ctl/DefinitionScan.h"
#include "ctl/ExitCode.h"
#include "ctl/UninstallOutput.h"

#include <Corvane/UpdateManager/UpdateManager.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace Corvane::Ctl {

namespace {

using UpdateManager::ProductKey;

const std::string kSkuOption = "--product-sku";
const std::string kTypeOption = "--type";
constexpr auto kPassInterval = std::chrono::milliseconds(50); // the window's rate for the periodic pair

// Whether the product's uninstall has been handed back, and how it went. On the manager's owner thread.
class UninstallWatch : public IEventListener<UpdateManager::InstallFinishedEvent>
{
public:
    explicit UninstallWatch(ProductKey inKey) : mKey(std::move(inKey)) {}

    void OnEvent(const UpdateManager::InstallFinishedEvent& inEvent) override
    {
        // Events of installs and of other products are skipped, so mSucceeded stays empty until
        // this product's uninstall ends.
        if (inEvent.mUninstall && inEvent.mKey == mKey) {
            mSucceeded = inEvent.mSucceeded;
        }
    }

    const std::optional<bool>& Succeeded() const { return mSucceeded; }

private:
    ProductKey mKey;
    std::optional<bool> mSucceeded; // set once the uninstall ended
};

// The manager knows every scanned product and asks the server about none.
void AddProducts(UpdateManager::UpdateManager& ioManager, std::vector<UpdateManager::LocalProductInfo> inProducts)
{
    for (UpdateManager::LocalProductInfo& product : inProducts) {
        // Set before the products are handed over. The vector is a by-value copy, so the caller's
        // scan result keeps its own flags.
        product.get_resources = false;
    }
    ioManager.AddProducts(inProducts);
}

// Whether the scan lists the product.
bool Listed(const ScannedDefinition& inScanned, const ProductKey& inKey)
{
    return std::any_of(inScanned.products.begin(), inScanned.products.end(),
                       [&inKey](const UpdateManager::LocalProductInfo& inProduct) {
                           return inProduct.sku == inKey.sku && inProduct.type == inKey.type;
                       });
}

// Runs the periodic pair until the uninstall is handed back; whether it succeeded.
bool AwaitUninstall(UpdateManager::UpdateManager& ioManager, const ProductKey& inKey)
{
    UninstallWatch watch(inKey);
    ioManager.AddListener(&watch);
    // This tests whether the optional holds a value, not whether that value is true: a failed
    // uninstall stores false and ends the loop too. The listener is added after LaunchUninstall
    // has returned, so the finishing event has to come from the two calls below.
    while (!watch.Succeeded()) {
        ioManager.UpdateProductStates();
        ioManager.ProcessFinishedInstalls();
        if (!watch.Succeeded()) {
            std::this_thread::sleep_for(kPassInterval);
        }
    }
    // The watch lives in this stack frame and must be unregistered before it goes.
    ioManager.RemoveListener(&watch);
    return *watch.Succeeded();
}

// The first line of the installer's error text, or the status the product was left in.
std::string FailureLine(const UpdateManager::ProductRecord& inProduct)
{
    const std::string error = inProduct.InstallError();
    // Without a newline, find returns npos and substr keeps the whole text. An empty text, or one
    // that begins with a newline, falls through to the status sentence.
    const std::string line = error.substr(0, error.find('\n'));
    if (!line.empty()) {
        return line;
    }
    return "The uninstall of " + inProduct.mLocalInfo.sku + " ended with status " +
           UpdateManager::ProductStatusName(inProduct.Status());
}

int RunUninstall(const CommandContext& inContext)
{
    const std::optional<ScannedDefinition> scanned = ScanDefinition(inContext);
    if (!scanned) {
        return kCannotTell;
    }
    // Sku and type together form the key: without --type, a listed sku whose type is not soft is
    // reported as not listed.
    const ProductKey key{inContext.options.Value(kSkuOption), inContext.options.Value(kTypeOption, "soft")};
    if (!Listed(*scanned, key)) {
        inContext.err << "The definition file " << inContext.options.operands.front() << " does not list " << key.sku
                      << " (" << key.type << ")\n";
        return kCannotTell;
    }
    UpdateManager::UpdateManager manager("", ServerUrl(inContext), RequestHeaders(inContext));
    AddProducts(manager, scanned->products);
    std::string refusal;
    if (!manager.LaunchUninstall(key, true, &refusal)) {
        inContext.err << refusal << "\n";
        return kCannotTell;
    }
    // The version is read before the wait, so the outcome keeps what the scan found even if the
    // record changes as the uninstall ends.
    UninstallOutcome outcome{key.sku, key.type, manager.Product(key).mLocalInfo.version, false, {}};
    outcome.succeeded = AwaitUninstall(manager, key);
    if (!outcome.succeeded) {
        outcome.error = FailureLine(manager.Product(key));
        // The reason goes to stderr in both output modes; the JSON document repeats it, while the
        // text printer stays silent on failure.
        inContext.err << key.sku << " (" << key.type << "): " << outcome.error << "\n";
    }
    if (inContext.options.Flag(kJsonOption)) {
        PrintUninstallJson(inContext.out, outcome);
    } else {
        PrintUninstallText(inContext.out, outcome);
    }
    return outcome.succeeded ? kNothingPending : kFailed;
}

} // namespace

const Command& UninstallCommand()
{
    static const Command command = {
        "uninstall",
        "Run the uninstaller a definition file's scan finds for one product, silently.",
        {"DEFINITION"},
        {
            {kSkuOption, "SKU", "the product's SKU", true},
            {kTypeOption, "T", "the product's type (default soft)"},
        },
        &RunUninstall,
    };
    return command;
}

} // namespace Corvane::Ctl
