/*
 * Gives each test a home with a Downloads folder and a script as the product, then runs the
 * updater against them. Environment variables tell the run where its log and the two record files
 * lie, all in the test's folder, and the checks read those files back. SetUp runs before the test
 * and once more from UseHomeNamed, which has to come before StartUpdater, since paths are read
 * when the run starts.
 */
#include "tests/integration/updater/UpdaterFixture.h"
#include "tests/support/TestPaths.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;
using TestSupport::RunningProgram;

namespace UpdaterTests {

void UpdaterFixture::SetUp()
{
    fs::create_directories(Downloads());
    fs::create_directories(mProduct.parent_path());
    // copy_file throws when its target exists, so a second SetUp needs mProduct to name a new
    // place; create_directories accepts folders already there.
    fs::copy_file(std::string(TestPaths::FixturesDir()) + "/fake-product.sh", mProduct);
}

void UpdaterFixture::UseHomeNamed(const std::string& inName)
{
    // All three members change before SetUp, which takes both folders and the copy's target from
    // them.
    mUserHome = mHome.Path() / inName;
    mDownloadsFromHome = true;
    mProduct = mUserHome / "My Product" / "product.sh";
    SetUp();
}

fs::path UpdaterFixture::MakeInstaller(const std::string& inName, std::size_t inSize)
{
    const fs::path installer = mHome.Path() / inName;
    std::string script = TestSupport::ReadFile(std::string(TestPaths::FixturesDir()) + "/fake-installer.sh");
    // Whole lines are added, so the script may end up to one line longer than inSize; with 0 it
    // stays as it is.
    while (script.size() < inSize) {
        script += "# padding padding padding padding padding padding padding padding padding\n";
    }
    TestSupport::WriteFile(installer, script);
    return installer;
}

std::unique_ptr<RunningProgram> UpdaterFixture::StartUpdater(const std::string& inSku, const std::string& inServer,
                                                             Environment inEnvironment,
                                                             const std::string& inAffinity,
                                                             const std::vector<std::string>& inWrapper)
{
    inEnvironment.insert(inEnvironment.end(),
                         {{"HOME", mUserHome.string()},
                          {"XDG_DOWNLOAD_DIR", mDownloadsFromHome ? "" : Downloads().string()},
                          {"INSTALLER_RECORD", mInstallerRecord.string()},
                          {"PRODUCT_RECORD", mProductRecord.string()},
                          {"UPDATER_LOG", "file=" + LogPath().string() + ",level=" + mLogLevel}});
    if (mDownloadsFromHome) {
        inEnvironment.emplace_back("XDG_CONFIG_HOME", ""); // empty counts as unset: no user-dirs file either
    }
    UpdaterRun run;
    run.command = inWrapper;
    run.command.push_back(mProgram);
    run.sku = inSku;
    run.server = inServer;
    run.affinity = inAffinity;
    // The path contains a space, hence the literal quotes. "fresh start" goes in as one argument,
    // yet ExpectedRelaunch looks for "fresh" and "start" as two.
    run.relaunch = {"\"" + mProduct.string() + "\"", "--mode", "fresh start"};
    run.environment = std::move(inEnvironment);
    return Start(std::move(run));
}

std::unique_ptr<RunningProgram> UpdaterFixture::StartCase(const std::string& inSku, const std::string& inServer,
                                                          const std::string& inAffinity, Environment inEnvironment)
{
    return StartUpdater(inSku, inServer, std::move(inEnvironment), inAffinity);
}

std::vector<Lines> UpdaterFixture::InstallerCommands() const
{
    std::vector<Lines> commands;
    for (const std::string& run : InstallerRuns()) {
        Lines command;
        // Adjacent bars are not merged, so an empty argument keeps its place: "a||b" gives "a", ""
        // and "b".
        boost::split(command, run, boost::is_any_of("|"));
        commands.push_back(command);
    }
    return commands;
}

void UpdaterFixture::ExpectNotRelaunched()
{
    // The record is read only when the check fails, so its absence costs nothing here.
    EXPECT_FALSE(fs::exists(mProductRecord)) << TestSupport::ReadFile(mProductRecord);
}

Lines UpdaterFixture::ExpectedRelaunch(bool inFailed) const
{
    Lines lines{mProduct.string(), "--mode", "fresh", "start"};
    if (inFailed) {
        lines.push_back("--disable-auto-update");
    }
    return lines;
}

bool UpdaterFixture::DownloadsEmpty() const
{
    // is_empty throws if the folder is missing, so Downloads must still exist.
    return fs::is_empty(Downloads());
}

} // namespace UpdaterTests
