/*
 * Drives the download and install actions of an update manager against a local site and checks
 * what each one does to a product's status, files, requests and log lines. Add publishes an
 * installer and its release answer, registers the product and hands back the manager's own object,
 * whose status a test may then force. An accepted launch only starts the work; UpdateProductStates
 * and ProcessFinishedInstalls, called directly or through PumpUntil, carry it to a result. The
 * site outlives each test, so the tests use different skus to keep their files and request counts
 * apart.
 */
#include "Corvane/UpdateManager/UpdateManager.h"

#include "Corvane/UpdateManager/FileChecksum.h"
#include "tests/integration/manager/ManagerTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/unit/updatemanager/install/InstallTestSupport.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

namespace fs = boost::filesystem;
using namespace Corvane::UpdateManager;
using ManagerTest::Entry;
using ManagerTest::PumpUntil;

namespace {

constexpr std::size_t kInstallerSize = 100000;

// Every field follows from the name, so "c1" gives kind "c1-kind", checksum "c-c1" and hash
// "h-c1". The last two are labels rather than digests of the served bytes, which lets a test
// recognise them in a request but says nothing about the content.
std::string ComponentJson(const std::string& inName, const std::string& inUrl, std::size_t inSize)
{
    return "{\"name\": \"" + inName + "\", \"kind\": \"" + inName + "-kind\", \"checksum\": \"c-" + inName
           + "\", \"hash\": \"h-" + inName + "\", \"size\": " + std::to_string(inSize) + ", \"permalink\": \"" + inUrl
           + "\"}";
}

} // namespace

class ProductActionsTest : public ManagerTest::ManagerFixture
{
protected:
    // A product whose latest release 2.1.0 is an installer the site serves.
    ProductDescription& Add(const std::string& inSku, const std::string& inVersion = "0.0",
                            const std::string& inExtraMembers = "")
    {
        // The file and the answer are in place before AddProduct, because the tests read the
        // release's data and status from the product straight after it, without running a pass.
        const std::string content = TestSupport::PatternBytes(kInstallerSize);
        sSite->Put("files/" + inSku + ".exe", content);
        Serve(inSku, {Entry(inSku, "2.1.0", sSite->Url("/files/" + inSku + ".exe"), inExtraMembers)});
        mManager->AddProduct(Info(inSku, inVersion));
        return mManager->GetProduct(Key(inSku));
    }
    static ProductKey Key(const std::string& inSku) { return ProductKey{inSku, "soft"}; }
    bool WasRequested(const std::string& inTarget, std::size_t inAtLeast = 0) const
    {
        return !sSite->RequestsFor(inTarget, inAtLeast).empty();
    }
    bool PumpWhileDownloading(const std::string& inSku)
    {
        // Any status other than "download in progress" ends the wait, a failure included, so true
        // does not mean that the download succeeded. Callers check the final status themselves.
        return PumpUntil(*mManager, [&] {
            return mManager->GetProduct(Key(inSku)).Status() != ProductStatus::DownloadInProgress;
        });
    }

    // Built after the base fixture has set XDG_DOWNLOAD_DIR and destroyed before the base removes
    // the temporary folder, so the manager never outlives its Downloads folder.
    std::unique_ptr<UpdateManager> mManager = MakeManager();
};

TEST_F(ProductActionsTest, LaunchDownloadIsRefusedWhenTheComputedStatusHasNothingToFetch)
{
    // An empty prepare leaves the decision to the versions alone: 3.0 installed against the latest
    // 2.1.0 is up to date. The other rows change the product after it was added.
    struct Case {
        const char* sku;
        const char* installedVersion;
        std::function<void(ProductDescription&, const fs::path&)> prepare;
        const char* statusName;
    };
    const std::vector<Case> cases = {
        {"current", "3.0", nullptr, "up-to-date"},
        {"installed", "0.0", [](ProductDescription& ioProduct, const fs::path&) {
             ioProduct.mInstaller.SetStatus(ProductStatus::InstallComplete); }, "up-to-date"},
        {"busy", "0.0", [](ProductDescription& ioProduct, const fs::path&) {
             ioProduct.mInstaller.SetStatus(ProductStatus::DownloadInProgress); }, "download in progress"},
        {"broken", "0.0", [](ProductDescription& ioProduct, const fs::path&) {
             ioProduct.mInstaller.SetStatus(ProductStatus::InstallError); }, "install error"},
        {"ready", "0.0", [](ProductDescription& ioProduct, const fs::path& inDownloads) {
             // "complete" is 8 bytes long and the confirm file says 8, so the pair counts as a
             // finished download. The stored status is only "update needed"; the reported one is
             // computed from the files and becomes "installer available".
             TestSupport::WriteFile(inDownloads / "ready.exe", "complete");
             TestSupport::WriteFile(inDownloads / "ready.exe.confirm", "{\"size\": \"8\"}");
             ioProduct.mInstaller.SetStatus(ProductStatus::UpdateNeeded); }, "installer available"},
        {"unreadable", "0.0", [](ProductDescription& ioProduct, const fs::path&) {
             // A version that cannot be read as numbers cannot be compared with the installed one,
             // so the status is unknown and nothing is fetched.
             ioProduct.mLatestVersion = "two"; }, "unknown"},
    };
    for (const Case& test : cases) {
        ProductDescription& product = Add(test.sku, test.installedVersion);
        if (test.prepare) {
            test.prepare(product, Downloads());
        }

        EXPECT_FALSE(mManager->LaunchDownload(Key(test.sku), false)) << test.sku;

        EXPECT_TRUE(mLog.Contains(std::string(" Attempt to launch download for ") + test.sku + " (soft/" + test.sku
                                  + ") but status is " + test.statusName))
            << test.sku;
        EXPECT_STREQ(ProductStatusName(product.Status()), test.statusName);
        EXPECT_FALSE(WasRequested(std::string("/files/") + test.sku + ".exe")) << test.sku;
    }
}

TEST_F(ProductActionsTest, RestartDownloadsFromUpToDate)
{
    const ProductDescription& product = Add("again", "3.0");
    ASSERT_EQ(product.Status(), ProductStatus::UpToDate);

    // The restart flag makes the difference here: with false, the same up-to-date state is refused
    // in the test above.
    ASSERT_TRUE(mManager->LaunchDownload(Key("again"), true));
    EXPECT_EQ(product.Status(), ProductStatus::DownloadInProgress);
    ASSERT_TRUE(PumpWhileDownloading("again"));

    EXPECT_EQ(product.Status(), ProductStatus::InstallerAvailable);
    EXPECT_EQ(TestSupport::ReadFile(Downloads() / "again.exe"), TestSupport::PatternBytes(kInstallerSize));
    EXPECT_TRUE(fs::exists(Downloads() / "again.exe.confirm"));
    EXPECT_TRUE(mLog.Contains("State for product again (soft) switch from download in progress to installer available"));
}

TEST_F(ProductActionsTest, AFailedDownloadIsDeletedAndFetchedAfresh)
{
    ProductDescription& product = Add("retry");
    // These bytes would tempt a resume. The transfer must start from zero instead, or they would
    // end up at the head of the new installer.
    TestSupport::WriteFile(Downloads() / "retry.exe", "stale bytes of a failed transfer");
    product.mInstaller.SetStatus(ProductStatus::DownloadError);

    ASSERT_TRUE(mManager->LaunchDownload(Key("retry"), false));
    ASSERT_TRUE(PumpWhileDownloading("retry"));

    const auto requests = sSite->RequestsFor("/files/retry.exe", 1);
    ASSERT_EQ(requests.size(), 1u);
    // An empty range means that the whole file was asked for. Together with the single request and
    // the exact final size, it shows that nothing of the stale file was kept.
    EXPECT_EQ(requests[0].get<std::string>("range"), "");
    EXPECT_EQ(product.Status(), ProductStatus::InstallerAvailable);
    EXPECT_EQ(Corvane::UpdateManager::FileSizeOrZero(Downloads() / "retry.exe"), kInstallerSize);
}

TEST_F(ProductActionsTest, StopTurnsAnInterruptedDownloadIntoAPausedOne)
{
    ProductDescription& product = Add("stopped");
    // The status is forced and no transfer is running, so StopDownload changes it to paused by
    // itself. With a live transfer the change comes with the next pass, as the last test shows.
    product.mInstaller.SetStatus(ProductStatus::DownloadInterrupted);

    EXPECT_TRUE(mManager->StopDownload(Key("stopped")));

    EXPECT_EQ(product.Status(), ProductStatus::DownloadPaused);
    EXPECT_TRUE(mLog.Contains("Stop download for stopped (stopped)"));
}

TEST_F(ProductActionsTest, ActionsOnAnUnknownProductAreRefused)
{
    // Even the restart and silent flags do not help a key that was never added: each action
    // returns false and leaves a log line naming the sku.
    const ProductKey ghost{"ghost", "soft"};

    EXPECT_FALSE(mManager->LaunchDownload(ghost, true));
    EXPECT_FALSE(mManager->StopDownload(ghost));
    EXPECT_FALSE(mManager->CancelDownload(ghost));
    EXPECT_FALSE(mManager->LaunchInstall(ghost, true));

    EXPECT_TRUE(mLog.Contains("Could not find product info for ghost while launching download"));
    EXPECT_TRUE(mLog.Contains("Could not find product info for ghost while stopping download"));
    EXPECT_TRUE(mLog.Contains("Cancel download for product ghost"));
    EXPECT_TRUE(mLog.Contains("Could not find product info for ghost while launching install"));
}

TEST_F(ProductActionsTest, LaunchInstallIsTakenOnlyWhenAnInstallerIsAvailableOrAfterAFailedInstall)
{
    ProductDescription& product = Add("setup");
    product.mLocalInfo.unpackFolder = "/opt/default";
    for (std::uint32_t value = 0; value <= 17; ++value) {
        const auto status = static_cast<ProductStatus>(value);
        // Set anew in each round, because an accepted launch moves the status to "installer
        // start". No pass runs inside the loop, so no installer is actually handed over and the
        // next value can be tried on the same product.
        product.mInstaller.SetStatus(status);
        const bool expected = status == ProductStatus::InstallerAvailable || status == ProductStatus::InstallError;

        EXPECT_EQ(mManager->LaunchInstall(Key("setup"), true, "/LOG", "", "addon"), expected) << value;

        // A refused launch must leave the status exactly as it was, not merely return false.
        EXPECT_EQ(product.Status(), expected ? ProductStatus::InstallerStart : status) << value;
    }
    EXPECT_TRUE(product.mInstaller.mSilent);
    EXPECT_EQ(product.mInstaller.mArguments, "/LOG");
    // The launch passed an empty unpack folder, so the one from the product's local info is used.
    EXPECT_EQ(product.mInstaller.mUnpackFolder, "/opt/default");
    EXPECT_EQ(product.mInstaller.mComponentKind, "addon");
    EXPECT_TRUE(mLog.Contains("Launch download for setup (setup)"));
    EXPECT_TRUE(mLog.Contains("Attempt to launch installer for setup (setup) but installer is not available."));
}

// A failed install leaves its installer in the install thread's finished
// queue, "install error" and no longer busy: until the pass takes it back, a
// new install is refused and the installer is not pushed a second time.
TEST_F(ProductActionsTest, AFailedInstallIsNotLaunchedAgainBeforeItsInstallerComesBack)
{
    // The two rows fail at different points: in one the installer itself reports failure, in the
    // other its file disappears after the launch was accepted, so that it cannot be run at all.
    const struct {
        const char* sku;
        std::function<void(const fs::path&)> write; // the installer, before the launch
        std::function<void(const fs::path&)> spoil; // after the launch, before the hand-over
    } cases[] = {
        {"failing",
         [](const fs::path& inPath) {
             InstallTest::WriteScriptedInstaller(inPath, {InstallTest::Step({"exit", "1", "1"})});
         },
         [](const fs::path&) {}},
        {"vanished", [](const fs::path& inPath) { TestSupport::WriteFile(inPath, "an installer"); },
         [](const fs::path& inPath) { fs::remove(inPath); }},
    };
    ManagerTest::EventRecorder<InstallFinishedEvent> finished;
    mManager->AddListener(&finished);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.sku);
        const fs::path installer = Downloads() / (std::string(row.sku) + ".exe");
        row.write(installer);
        // With a confirm file that states the real size, the installer counts as already
        // downloaded, and LaunchInstall accepts it without any transfer.
        TestSupport::WriteFile(installer.string() + ".confirm",
                               "{\"size\": \"" + std::to_string(fs::file_size(installer)) + "\"}");
        Serve(row.sku, {Entry(row.sku, "2.1.0", sSite->Url("/files/" + std::string(row.sku) + ".exe"))});
        mManager->AddProduct(Info(row.sku));
        const Installer& held = mManager->GetProduct(Key(row.sku)).mInstaller;
        // One recorder serves both rows, so it is emptied here; otherwise the wait below would end
        // at once on the event of the previous row.
        finished.mEvents.clear();
        ASSERT_TRUE(mManager->LaunchInstall(Key(row.sku), true));
        row.spoil(installer);
        // One pass hands the installer to the install thread. The loop below only sleeps and does
        // not pump, because ProcessFinishedInstalls would take the installer back and close the
        // very window under test.
        mManager->UpdateProductStates();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Both conditions are needed: the error status can show while the thread still holds the
        // installer as busy, and a refusal then would prove less.
        while (held.Status() != ProductStatus::InstallError || held.mBusy) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the install never failed";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }

        // "Install error" is normally a status from which a new install is accepted, so this
        // refusal comes from the installer still waiting in the finished queue.
        EXPECT_FALSE(mManager->LaunchInstall(Key(row.sku), true));

        EXPECT_EQ(held.Status(), ProductStatus::InstallError);
        ASSERT_TRUE(PumpUntil(*mManager, [&] { return !finished.mEvents.empty(); }));
        EXPECT_FALSE(finished.mEvents[0].mSucceeded);
    }
}

// Components replace the main file when its URL names a zip package; the
// bytes on disk are shared out over them in order.
TEST_F(ProductActionsTest, PatchDownloadResumesEachComponentFromItsShareOfTheBytesOnDisk)
{
    const std::string parts = "\"components\": [" + ComponentJson("c1", sSite->Url("/files/c1.bin"), 100) + ", "
                              + ComponentJson("c2", sSite->Url("/files/c2.bin"), 100) + "]";
    sSite->Put("files/patch.zip", "zip");
    Serve("patch", {Entry("patch", "2.1.0", sSite->Url("/files/patch.zip"), parts)});
    // c1 is whole with 100 of 100 bytes and c2 is half done with 50 of 100. The 150 bytes on disk
    // are dealt out in order: 100 to c1, and the remaining 50 to c2.
    TestSupport::WriteFile(Downloads() / "c1.bin", TestSupport::PatternBytes(100));
    TestSupport::WriteFile(Downloads() / "c2.bin", TestSupport::PatternBytes(50));
    mManager->AddProduct(Info("patch"));
    const ProductDescription& product = mManager->GetProduct(Key("patch"));

    ASSERT_TRUE(mManager->LaunchDownload(Key("patch"), false));

    // Read right after the launch, before any pass. The component files are not put on the site,
    // so this checks how the requests are built and not how the transfer ends.
    const std::vector<DownloadRequest>& requests = product.mDownloader->mRequests;
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].mStartingPosition, 100);
    EXPECT_EQ(requests[1].mStartingPosition, 50);
    EXPECT_EQ(requests[1].mDestination, (Downloads() / "c2.bin").string());
    EXPECT_EQ(requests[1].mExpectedChecksum, "c-c2");
    EXPECT_EQ(requests[1].mHash, "h-c2");
    EXPECT_EQ(product.mInstaller.mDownloadedSize, 150u);
    EXPECT_EQ(product.Status(), ProductStatus::DownloadInProgress);
    EXPECT_TRUE(mManager->CancelDownload(Key("patch")));
    // Cancelling deletes component files too, even one that was already complete.
    EXPECT_FALSE(fs::exists(Downloads() / "c1.bin"));
}

TEST_F(ProductActionsTest, PatchDownloadWithEveryComponentInstalledIsRefused)
{
    const TestSupport::TempDir prefs;
    fs::create_directories(prefs.Path() / "Install");
    // The record is named after the component's kind and holds its name and hash, the same values
    // that ComponentJson gives for "c3". That match makes the component count as installed,
    // leaving the package with nothing to fetch.
    TestSupport::WriteFile(prefs.Path() / "Install" / "c3-kind.info", "c3\nh-c3\n");
    Serve("current-parts", {Entry("current-parts", "2.1.0", sSite->Url("/files/current-parts.zip"),
                                  "\"components\": [" + ComponentJson("c3", sSite->Url("/files/c3.bin"), 10) + "]")});
    LocalProductInfo info = Info("current-parts");
    info.prefs_path = prefs.Path().string();
    mManager->AddProduct(info);

    EXPECT_FALSE(mManager->LaunchDownload(Key("current-parts"), false));

    EXPECT_TRUE(mLog.Contains("Can't start downloading components for product current-parts: no components to install.'"));
    // This refusal is not a failed download: the status stays "update needed" instead of turning
    // into an error.
    EXPECT_EQ(mManager->GetProduct(Key("current-parts")).Status(), ProductStatus::UpdateNeeded);
}

TEST_F(ProductActionsTest, OneComponentIsDownloadedByKindOrByName)
{
    Add("modular", "0.0", "\"components\": [" + ComponentJson("addon", sSite->Url("/files/addon.bin"), 10) + "]");
    sSite->Put("files/addon.bin", TestSupport::PatternBytes(10));

    // The third argument selects by kind and the fourth by name. An unknown value in either is
    // refused and does not fall back to the main installer.
    EXPECT_FALSE(mManager->LaunchDownload(Key("modular"), false, "", "missing"));
    EXPECT_TRUE(mLog.Contains("Component missing not found for product modular"));
    EXPECT_FALSE(mManager->LaunchDownload(Key("modular"), false, "missing-kind"));
    EXPECT_TRUE(mLog.Contains("Component missing-kind not found for product modular"));

    ASSERT_TRUE(mManager->LaunchDownload(Key("modular"), false, "addon-kind"));
    EXPECT_EQ(mManager->GetProduct(Key("modular")).Status(), ProductStatus::DownloadInProgress);
    ASSERT_TRUE(PumpWhileDownloading("modular"));
    EXPECT_TRUE(WasRequested("/files/addon.bin", 1));
    // The product's own installer is on the site as well, so this shows that only the chosen
    // component was fetched.
    EXPECT_FALSE(WasRequested("/files/modular.exe"));
}

TEST_F(ProductActionsTest, TheDownloadFolderIsMadeOneLevelDeepOnly)
{
    const fs::path fresh = mTemp.Path() / "fresh";
    // The parent "missing" does not exist, so creating this folder would take two levels, while
    // "fresh" needs just one.
    const fs::path deep = mTemp.Path() / "missing" / "Downloads";
    for (const fs::path& folder : {fresh, deep}) {
        const TestSupport::ScopedEnvironment downloads("XDG_DOWNLOAD_DIR", folder.c_str());
        // The manager is replaced after the variable changes, so that it works with this round's
        // folder. The variable is restored at the end of the round.
        mManager = MakeManager();
        const std::string sku = folder == fresh ? "fresh" : "deep";
        Add(sku);

        // The launch is accepted in both rounds; a folder that could not be made shows up only
        // later, as a failed download.
        EXPECT_TRUE(mManager->LaunchDownload(Key(sku), false)) << sku;
        ASSERT_TRUE(PumpWhileDownloading(sku));

        EXPECT_EQ(fs::exists(folder / (sku + ".exe")), folder == fresh) << sku;
    }
    EXPECT_FALSE(fs::exists(mTemp.Path() / "missing"));
    // "deep" was the last round, so its manager is the one still held here.
    EXPECT_EQ(mManager->GetProduct(Key("deep")).Status(), ProductStatus::DownloadError);
}

// The installer's name comes from the server: one that names no file in the
// Downloads folder, or one Windows cannot create, is refused before anything
// is fetched or touched, and the download has failed (so the owner takes its
// failure path).
TEST_F(ProductActionsTest, AnInstallerNameThatIsNotAPlainFileNameFailsTheDownload)
{
    // Each permalink breaks the name differently: a parent folder, no name at all, a question
    // mark, a reserved Windows device name and a trailing dot.
    const std::map<std::string, std::string> permalinks = {{"escape", "/files/.."},
                                                           {"folder", "/files/"},
                                                           {"query", "/files/setup.exe?token=1"},
                                                           {"device", "/files/con.exe"},
                                                           {"dotted", "/files/setup.exe."}};
    for (const auto& [sku, path] : permalinks) {
        const std::string permalink = sSite->Url(path);
        Serve(sku, {Entry(sku, "2.1.0", permalink)});
        mManager->AddProduct(Info(sku));
        const ProductDescription& product = mManager->GetProduct(Key(sku));
        // The bad name is already dropped when the product is added, so no path exists that a
        // later step could write to or delete.
        EXPECT_TRUE(product.mInstaller.mInstallerPath.empty()) << sku;

        EXPECT_FALSE(mManager->LaunchDownload(Key(sku), false)) << sku;
        EXPECT_EQ(product.Status(), ProductStatus::DownloadError) << sku;
        // Restart gets past an up-to-date status but not past a bad name, and the error status
        // stays.
        EXPECT_FALSE(mManager->LaunchDownload(Key(sku), true)) << sku;
        EXPECT_EQ(product.Status(), ProductStatus::DownloadError) << sku;

        EXPECT_TRUE(mLog.Contains("Refused to download " + permalink + " for " + sku
                                  + ": its file name does not name a file in the download folder")) << sku;
        EXPECT_FALSE(mLog.Contains(" Launch download for " + sku)) << sku;
    }
    for (const auto& [sku, path] : permalinks) {
        EXPECT_FALSE(WasRequested(path)) << sku;
    }
    // "/files/.." resolves to "/", so a fetch of it could be recorded under this target instead of
    // the one checked above.
    EXPECT_FALSE(WasRequested("/"));
    EXPECT_TRUE(fs::is_empty(Downloads()));
}

// While the install thread runs an installer, its file and status are not
// the owner's to change.
TEST_F(ProductActionsTest, ARunningInstallerIsNeitherCancelledNorReplaced)
{
    // The one-second sleep keeps the installer running while the refusals below are checked; exit
    // code 0 then lets the install succeed.
    const std::string script = "#!/bin/sh\nsleep 1\nexit 0\n";
    TestSupport::WriteFile(Downloads() / "slow.exe", script);
    TestSupport::WriteFile(Downloads() / "slow.exe.confirm", "{\"size\": \"" + std::to_string(script.size()) + "\"}");
    Serve("slow", {Entry("slow", "2.1.0", sSite->Url("/files/slow.exe"))});
    mManager->AddProduct(Info("slow"));
    ManagerTest::EventRecorder<InstallFinishedEvent> finished;
    mManager->AddListener(&finished);
    ASSERT_TRUE(mManager->LaunchInstall(Key("slow"), true));
    // LaunchInstall only marks the installer as ready to start. This pass gives it to the install
    // thread, which moves the status to "install in progress".
    mManager->UpdateProductStates();
    ASSERT_EQ(mManager->GetProduct(Key("slow")).Status(), ProductStatus::InstallInProgress);

    EXPECT_FALSE(mManager->CancelDownload(Key("slow")));
    // The restart flag does not override a running install either: replacing the file now would
    // change it under the process that uses it.
    EXPECT_FALSE(mManager->LaunchDownload(Key("slow"), true));

    EXPECT_TRUE(mLog.Contains("Could not cancel download for slow: its installer is running"));
    EXPECT_TRUE(mLog.Contains(" Attempt to launch download for slow (soft/slow) but status is install in progress"));
    EXPECT_TRUE(fs::exists(Downloads() / "slow.exe"));
    ASSERT_TRUE(PumpUntil(*mManager, [&] { return !finished.mEvents.empty(); }));
    EXPECT_TRUE(finished.mEvents[0].mSucceeded);
    // The installed version given to the manager is still 0.0, so this status comes from the
    // completed install and not from comparing versions.
    EXPECT_EQ(mManager->GetProduct(Key("slow")).Status(), ProductStatus::UpToDate);
}

// A stop leaves the status to the next pass, which reads the downloader; the
// paused download then resumes from the bytes on disk.
TEST_F(ProductActionsTest, AStoppedDownloadIsPausedByTheNextPassAndResumes)
{
    const std::string content = TestSupport::PatternBytes(kInstallerSize);
    // Stored under /slow/ so that the transfer lasts long enough to be stopped partway.
    sSite->Put("slow/pausing.exe", content);
    Serve("pausing", {Entry("pausing", "2.1.0", sSite->Url("/slow/pausing.exe"))});
    mManager->AddProduct(Info("pausing"));
    const ProductDescription& product = mManager->GetProduct(Key("pausing"));
    ManagerTest::EventRecorder<DownloadProgressEvent> progress;
    mManager->AddListener(&progress);
    ASSERT_TRUE(mManager->LaunchDownload(Key("pausing"), true));
    // Past the overlap that a resume fetches again, so that it does resume;
    // the rest of the file is at least a second away.
    ASSERT_TRUE(PumpUntil(*mManager, [&] { return !progress.mEvents.empty() && progress.mEvents.back().mProgress > 0.35; }));

    EXPECT_TRUE(mManager->StopDownload(Key("pausing")));
    EXPECT_EQ(product.Status(), ProductStatus::DownloadInProgress);
    mManager->UpdateProductStates();

    EXPECT_EQ(product.Status(), ProductStatus::DownloadPaused);
    // A pause is reported as neither complete nor interrupted, which lets a listener tell it from
    // a finished or a broken transfer.
    EXPECT_FALSE(progress.mEvents.back().mComplete);
    EXPECT_FALSE(progress.mEvents.back().mInterrupted);
    // A second pass must not disturb the pause. The size that the product reports has to equal the
    // bytes on disk, since the resume starts from them.
    mManager->UpdateProductStates();
    const std::uint64_t partial = FileSizeOrZero(Downloads() / "pausing.exe");
    EXPECT_EQ(product.Status(), ProductStatus::DownloadPaused);
    EXPECT_EQ(product.mInstaller.mDownloadedSize, partial);
    ASSERT_GT(partial, 0u);
    ASSERT_LT(partial, kInstallerSize);

    ASSERT_TRUE(mManager->LaunchDownload(Key("pausing"), false));
    ASSERT_TRUE(PumpWhileDownloading("pausing"));
    EXPECT_EQ(product.Status(), ProductStatus::InstallerAvailable);
    EXPECT_EQ(TestSupport::ReadFile(Downloads() / "pausing.exe"), content);
    const auto requests = sSite->RequestsFor("/slow/pausing.exe", 2);
    ASSERT_EQ(requests.size(), 2u);
    // A range in the second request proves that it was a resume and not a fresh start; the
    // comparison of the whole content above would catch a wrong join between the two parts.
    EXPECT_NE(requests[1].get<std::string>("range"), "");
    EXPECT_EQ(progress.mEvents.back().mProgress, 100.0);
    EXPECT_TRUE(progress.mEvents.back().mComplete);
}
