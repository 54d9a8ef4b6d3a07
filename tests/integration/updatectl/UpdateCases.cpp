/*
 * Drives updatectl's update from a table and checks exit code, installer runs and output.
 * PrepareUpdateCase serves one answer for all the products together with their installers, writes
 * the version and info files that make products look installed, and returns the command line. Each
 * served installer is the same program, steered by a ".steps" file placed where its download will
 * land. The steps append to one ".runs" file per product, which Runs reads back after the program
 * has ended. Names built from the SKU tie the answer, the definition and these files together.
 */
#include "tests/integration/updatectl/UpdateCases.h"

#include "tests/support/TempDir.h"

#include <Corvane/UpdateManager/FileChecksum.h>

#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>

namespace fs = boost::filesystem;

namespace UpdatectlTests {

namespace {

// The installer's runs as the scripted installer records them.
const std::string kSilentRun = "run [/VERYSILENT] [/NORESTART]";
// A run recorded without arguments, which is how the second, interactive attempt shows up after a
// failed silent one.
const std::string kOtherRun = "run";

// The kind a component's info file is named after.
std::string KindOf(const UpdatedComponent& inComponent)
{
    return inComponent.name + "-kind";
}

// Definition puts this folder into prefs_path and PrepareUpdateCase writes the info files below
// it, so both must take the name from here.
std::string PrefsFolder(const UpdatedProduct& inProduct)
{
    return inProduct.sku + "-prefs";
}

// Lists each product with a JSON version rule, and with a prefs_path only when it has components.
// For up-a the rule names "$/up-a.json", the file PrepareUpdateCase writes when a version is
// installed.
std::string Definition(const std::vector<UpdatedProduct>& inProducts)
{
    std::vector<std::string> listed;
    for (const UpdatedProduct& product : inProducts) {
        const std::string prefs =
            product.components.empty() ? "" : ", \"prefs_path\": \"$/" + PrefsFolder(product) + "\"";
        listed.push_back("{\"sku\": \"" + product.sku + "\", \"name\": \"N " + product.sku + "\"" + prefs +
                         ", \"rules\": [{\"json\": \"$/" + product.sku + ".json\"}]}");
    }
    return "{\"scanner\": [" + JoinedJson(listed) + "]}";
}

// Used for the installed version and for the text an installer writes afterwards, so the product's
// one JSON rule can read either.
std::string VersionFile(const std::string& inVersion)
{
    return "{\"version\": \"" + inVersion + "\"}";
}

// Serves the scripted installer as the file, its steps waiting in the
// Downloads folder beside where it lands; its URL, size and checksum members.
std::string ServeInstaller(const std::string& inFileName, const std::string& inSteps, const UpdateSite& inSite)
{
    const std::string program = TestSupport::ReadFile(inSite.installer);
    inSite.put("files/" + inFileName, program);
    const fs::path downloaded = inSite.downloads / inFileName;
    // Clears a copy left by an earlier download; removing a file that is not there is no error.
    // The steps file takes the full file name plus ".steps", such as up-a-setup.exe.steps.
    fs::remove(downloaded);
    TestSupport::WriteFile(downloaded.string() + ".steps", inSteps);
    // Size and checksum are taken from the very program that was served, so the answer describes
    // the download correctly.
    return "\"permalink\": \"" + inSite.url + "/files/" + inFileName + "\", \"size\": \"" +
           std::to_string(program.size()) + "\", \"checksum\": \"" +
           Corvane::UpdateManager::ComputeFileChecksum(inSite.installer) + "\"";
}

// The path goes through nameOf because it is written into steps that the installer itself reads.
// Runs opens the same file by its path on the test's side.
std::string RunsFile(const UpdatedProduct& inProduct, const ScanSite& inFiles)
{
    return inFiles.nameOf(inFiles.folder / (inProduct.sku + ".runs"));
}

// The components member of the product's entry ("" for none); each one
// served, recording its name and run in the product's runs.
std::string ServeComponents(const UpdatedProduct& inProduct, const UpdateSite& inSite)
{
    if (inProduct.components.empty()) {
        return "";
    }
    const std::string runs = RunsFile(inProduct, inSite.files);
    std::vector<std::string> listed;
    for (const UpdatedComponent& component : inProduct.components) {
        // The name comes before the run, so the file tells which component ran: p-extra leaves the
        // line "p-extra" and then "run [/VERYSILENT] [/NORESTART]".
        const std::string steps = "append\t" + runs + "\t" + component.name + "\nrecord\t" + runs + "\n";
        // The hash is "h-" plus the name. PrepareUpdateCase writes the same text into the info
        // file of a component that counts as installed, and the two must stay equal for it to be
        // skipped.
        listed.push_back("{\"name\": \"" + component.name + "\", \"kind\": \"" + KindOf(component) +
                         "\", \"hash\": \"h-" + component.name + "\", " +
                         ServeInstaller(component.name + "-setup.exe", steps, inSite) + "}");
    }
    return ", \"components\": [" + JoinedJson(listed) + "]";
}

// Serves the product's installer, or with components a zip package they
// replace; the product's entry in the answer.
std::string ServeProduct(const UpdatedProduct& inProduct, const UpdateSite& inSite)
{
    const ScanSite& files = inSite.files;
    // Recording comes first, before any sleep, so a test can see from the runs file that the
    // installer has started while it is still busy.
    std::string steps = "record\t" + RunsFile(inProduct, files) + "\n";
    if (inProduct.installMs > 0) {
        steps += "sleep\t" +
                 std::to_string(inProduct.installMs) + "\ntouch\t" +
                 files.nameOf(files.folder / (inProduct.sku + ".ended")) + "\n";
    }
    // OneProduct uses this with no version file installed, so the appended text becomes the file's
    // whole content.
    if (inProduct.writesVersion) {
        steps += "append\t" + files.nameOf(files.folder / (inProduct.sku + ".json")) + "\t" +
                 VersionFile(inProduct.latest) + "\n";
    }
    // The exit step comes last, after the other steps have done their work. Its first code is for
    // a silent run and its second for any other: 3 and 0 make the silent run fail and the retry
    // succeed.
    steps += "exit\t" + std::to_string(inProduct.silentExit) + "\t" + std::to_string(inProduct.otherExit) + "\n";
    // Only the extension tells a package from an installer here, as the served bytes are the
    // installer program either way. The runs expected for up-p hold components only, so a run of
    // the main file would fail the case.
    const std::string extension = inProduct.components.empty() ? "-setup.exe" : ".zip";
    return "{\"product_sku\": \"" + inProduct.sku + "\", \"name\": \"N " + inProduct.sku + "\", \"version\": \"" +
           inProduct.latest + "\", \"resources_site_link\": \"https://example.test/" + inProduct.sku + "\", " +
           ServeInstaller(inProduct.sku + extension, steps, inSite) + ServeComponents(inProduct, inSite) + "}";
}

// One answer for every product: they are of one type, asked for in one request, in key order.
void ServeProducts(const std::vector<UpdatedProduct>& inProducts, const UpdateSite& inSite)
{
    std::vector<std::string> skus;
    std::vector<std::string> entries;
    for (const UpdatedProduct& product : inProducts) {
        skus.push_back(product.sku);
        entries.push_back(ServeProduct(product, inSite));
    }
    // The SKUs are part of the served path, so their order must be that of the request: up-a and
    // up-b are served below "soft/up-a;up-b/windows". The entries keep the order of the case.
    std::sort(skus.begin(), skus.end());
    inSite.put("api/resources/soft/" + boost::algorithm::join(skus, ";") + "/windows/latest",
               "{\"resources\": [" + JoinedJson(entries) + "]}");
}

// Gives one string per product, in the case's order, to compare with the runs of the case.
// Carriage returns and the last newline are dropped and the other newlines become ";", so "run
// [/VERYSILENT] [/NORESTART]" followed by "run" is joined into one string. A product without a
// record gives "".
std::vector<std::string> Runs(const UpdateCase& inCase, const ScanSite& inFiles)
{
    std::vector<std::string> runs;
    for (const UpdatedProduct& product : inCase.products) {
        const fs::path record = inFiles.folder / (product.sku + ".runs");
        std::string lines = fs::exists(record) ? TestSupport::ReadFile(record) : "";
        boost::replace_all(lines, "\r", "");
        if (!lines.empty() && lines.back() == '\n') {
            lines.pop_back();
        }
        runs.push_back(boost::replace_all_copy(lines, "\n", ";"));
    }
    return runs;
}

std::string LastLine(const std::string& inOut)
{
    if (inOut.empty()) {
        return "";
    }
    const std::string text = inOut.back() == '\n' ? inOut.substr(0, inOut.size() - 1) : inOut;
    // When there is no newline, rfind gives npos and adding 1 wraps to 0, so the whole text is
    // returned. For "a\nb\n" the result is "b".
    return text.substr(text.rfind('\n') + 1);
}

// The server's version is fixed at 2.0, so an installed 2.0 is up to date and anything else in the
// table, "" included, needs the update.
UpdatedProduct Product(const std::string& inSku, const std::string& inInstalled, int inSilentExit = 0,
                       int inOtherExit = 0, bool inWritesVersion = false)
{
    return {inSku, inInstalled, "2.0", inSilentExit, inOtherExit, inWritesVersion};
}

UpdatedProduct PatchProduct(const std::string& inSku, const std::vector<UpdatedComponent>& inComponents)
{
    UpdatedProduct product = Product(inSku, "1.0");
    product.components = inComponents;
    return product;
}

} // namespace

const std::vector<UpdateCase>& UpdateCases()
{
    // The exit codes follow a pattern: 0 when the update went through, 4 when an install failed
    // even if another product succeeded, and 3 when nothing could be started because a SKU is not
    // listed or the server is down.
    static const std::vector<UpdateCase> cases = {
        // Not installed: the installer writes the version file, which a status then finds up to date.
        {"OneProduct", {Product("up-one", "", 0, 0, true)}, {}, 0, {kSilentRun}, "up-one: updated not_installed -> 2.0",
         "", false, true},
        {"TwoSideBySide", {Product("up-a", "1.0"), Product("up-b", "1.5")}, {}, 0, {kSilentRun, kSilentRun},
         "up-b: updated 1.5 -> 2.0", ""},
        // Only what needs an update is updated.
        {"UpToDateLeftAlone", {Product("up-c", "2.0"), Product("up-d", "1.0")}, {}, 0, {"", kSilentRun},
         "up-d: updated 1.0 -> 2.0", ""},
        {"NamedOnly", {Product("up-e", "1.0"), Product("up-f", "1.0")}, {"--product-sku", "up-f"}, 0,
         {"", kSilentRun}, "up-f: updated 1.0 -> 2.0", ""},
        {"NamedNotListed", {Product("up-g", "1.0")}, {"--product-sku", "up-g", "--product-sku", "nope"}, 3, {""}, "",
         "The definition file @DEFINITION@ does not list nope\n"},
        // The silent run fails, then the installer's own interface: both runs, the engine's error text.
        {"InstallerFails", {Product("up-h", "1.0", 3, 3), Product("up-i", "1.0")}, {}, 4,
         {kSilentRun + ";" + kOtherRun, kSilentRun}, "up-i: updated 1.0 -> 2.0", "up-h: update failed: "},
        // The silent run fails and the interactive retry succeeds.
        {"InteractiveRetrySucceeds", {Product("up-j", "1.0", 3, 0)}, {}, 0, {kSilentRun + ";" + kOtherRun},
         "up-j: updated 1.0 -> 2.0", ""},
        {"Json", {Product("up-k", "1.0"), Product("up-l", "1.0", 5, 5)}, {"--json"}, 4,
         {kSilentRun, kSilentRun + ";" + kOtherRun},
         "{\"products\": [{\"sku\": \"up-k\", \"type\": \"soft\", \"from\": \"1.0\", \"to\": \"2.0\", "
         "\"outcome\": \"up-to-date\", \"error\": \"\"}, {\"sku\": \"up-l\", \"type\": \"soft\", \"from\": \"1.0\", "
         "\"to\": \"2.0\", \"outcome\": \"failed\", \"error\": \"Install failed @DOWNLOADS@/up-l-setup.exe\"}]}",
         ""},
        // The zip package's components whose info file lacks the served hash are downloaded and run.
        {"PatchFromComponentInfo", {PatchProduct("up-p", {{"p-base", true}, {"p-extra"}, {"p-more"}})}, {}, 0,
         {"p-extra;" + kSilentRun + ";p-more;" + kSilentRun}, "up-p: updated 1.0 -> 2.0", ""},
        {"ServerDown", {Product("up-m", "1.0")}, {}, 3, {""}, "", "Could not connect to resources server.\n", true},
    };
    return cases;
}

std::vector<UpdateCase> WineUpdateCases()
{
    std::vector<UpdateCase> cases;
    for (const char* name : {"OneProduct", "InstallerFails"}) {
        // Each name must be a row of UpdateCases(), since the iterator found is dereferenced
        // directly.
        const auto it = std::find_if(UpdateCases().begin(), UpdateCases().end(),
                                     [name](const UpdateCase& inCase) { return std::string(inCase.name) == name; });
        cases.push_back(*it);
    }
    return cases;
}

Arguments PrepareUpdateCase(const UpdateCase& inCase, const UpdateSite& inSite)
{
    std::vector<ScanFile> installed;
    ServeProducts(inCase.products, inSite);
    for (const UpdatedProduct& product : inCase.products) {
        // No version file is written for an empty version, which makes the product not installed.
        if (!product.installed.empty()) {
            installed.push_back({product.sku + ".json", VersionFile(product.installed)});
        }
        for (const UpdatedComponent& component : product.components) {
            // For p-base of up-p this writes up-p-prefs/Install/p-base-kind.info with the served
            // hash h-p-base. p-extra and p-more get no info file and are therefore run.
            if (component.installed) {
                installed.push_back({PrefsFolder(product) + "/Install/" + KindOf(component) + ".info",
                                     component.name + "\nh-" + component.name + "\n"});
            }
        }
    }
    const std::string definition =
        inSite.files.nameOf(WriteDefinition(Definition(inCase.products), installed, inSite.files));
    // A case with the server down still serves its files, but updatectl is pointed at a local port
    // where no server is expected. The definition must stay second, as RunUpdateCase reads it from
    // arguments[1].
    Arguments arguments = {"update", definition, "--server", inCase.serverDown ? "http://127.0.0.1:1" : inSite.url};
    arguments.insert(arguments.end(), inCase.arguments.begin(), inCase.arguments.end());
    return arguments;
}

void RunUpdateCase(const UpdateCase& inCase, const UpdateSite& inSite)
{
    const Arguments arguments = PrepareUpdateCase(inCase, inSite);
    const std::string& definition = arguments[1];
    const CtlOutcome outcome = inSite.files.run(arguments);
    EXPECT_EQ(outcome.exitCode, inCase.exitCode) << outcome.out << outcome.err;
    EXPECT_EQ(Runs(inCase, inSite.files), inCase.runs);
    std::string downloads = inSite.files.nameOf(inSite.downloads);
    // The download path is expected inside a JSON string, where each backslash of a Windows path
    // is doubled. A Linux path normally has none and stays as it is.
    boost::replace_all(downloads, "\\", "\\\\");
    EXPECT_EQ(LastLine(outcome.out), boost::replace_all_copy(inCase.lastLine, "@DOWNLOADS@", downloads)) << outcome.out;
    if (inCase.error.empty()) {
        EXPECT_EQ(outcome.err, "");
    } else {
        const std::string error = boost::replace_all_copy(inCase.error, "@DEFINITION@", definition);
        // Only the beginning is compared, so a row can stop at "up-h: update failed: " and leave
        // the rest of the message open.
        EXPECT_EQ(outcome.err.rfind(error, 0), 0u) << outcome.err;
    }
    if (inCase.upToDateAfter) {
        // Runs the same definition against the same server again, so exit code 0 shows that the
        // version file written by the installer is really read back.
        const CtlOutcome status = inSite.files.run({"status", definition, "--server", inSite.url});
        EXPECT_EQ(status.exitCode, 0) << status.out << status.err;
    }
}

} // namespace UpdatectlTests
