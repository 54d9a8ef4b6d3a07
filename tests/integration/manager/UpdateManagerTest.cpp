#include "Corvane/UpdateManager/UpdateManager.h"

#include "updatemanager/src/install/ConfirmFile.h"
#include "tests/integration/manager/ManagerTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestData.h"
#include "common/Resources.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using namespace Corvane::UpdateManager;
using ManagerTest::Entry;
using ManagerTest::EventRecorder;

class UpdateManagerTest : public ManagerTest::ManagerFixture
{
};

TEST_F(UpdateManagerTest, GetProductOnAnUnknownKeyThrowsOutOfRange)
{
    const auto manager = MakeManager();
    try {
        manager->GetProduct(ProductKey{"never", "soft"});
        FAIL() << "no exception";
    } catch (const std::out_of_range& inError) {
        EXPECT_STREQ(inError.what(), "invalid map<K, T> key");
    }
}

TEST_F(UpdateManagerTest, AddingAProductTwiceKeepsOneRecordAndAnnouncesOnlyTheFirstComputation)
{
    Serve("twice", {Entry("twice", "2.1.0", sSite->Url("/files/twice.exe"))});
    const auto manager = MakeManager();
    EventRecorder<ProductChangedEvent> changes;
    EventRecorder<ProductListChangedEvent> lists;
    manager->AddListener(&changes);
    manager->AddListener(&lists);

    manager->AddProduct(Info("twice"));
    const ProductKey key{"twice", "soft"};
    EXPECT_EQ(manager->GetProduct(key).Status(), ProductStatus::UpdateNeeded);
    LocalProductInfo renamed = Info("twice");
    renamed.name = "Renamed";
    manager->AddProduct(renamed);

    EXPECT_EQ(manager->Products().size(), 1u);
    EXPECT_EQ(manager->GetProduct(key).mLocalInfo.name, "Renamed");
    EXPECT_EQ(manager->GetProduct(key).Status(), ProductStatus::UpdateNeeded);
    EXPECT_EQ(sSite->RequestsFor("/api/resources/soft/twice/windows/latest", 2).size(), 2u);
    ASSERT_EQ(changes.mEvents.size(), 1u);
    EXPECT_EQ(changes.mEvents[0].mKey, key);
    EXPECT_EQ(lists.mEvents.size(), 2u);
    EXPECT_TRUE(mLog.Contains(" Initialize UpdateManager"));
    EXPECT_TRUE(mLog.Contains("ProcessProductInfo : "));
    EXPECT_TRUE(mLog.Contains("  Local computed data:"));
    EXPECT_TRUE(mLog.Contains("Data for Renamed:\n  URL:            " + sSite->Url("/files/twice.exe")
                              + "\n  SKU:            twice\n  Type:           soft\n  Local version:  0.0"
                              + "\n  Latest Version: 2.1.0\n  Installer File: " + (Downloads() / "twice.exe").string()
                              + "\n  Status:         update needed"));
}

TEST_F(UpdateManagerTest, ProductsAreAskedForInOneRequestPerTypeUnlessTheyOptOut)
{
    sSite->Put("api/resources/soft/A1;B1/windows/latest", "{}");
    sSite->Put("api/resources/firmware/C1/windows/latest", "{}");
    const auto manager = MakeManager();
    LocalProductInfo firmware = Info("C1");
    firmware.type = "firmware";
    LocalProductInfo private_ = Info("D1");
    private_.get_resources = false;

    manager->ProcessProductInfo({Info("A1"), firmware, Info("B1"), private_});

    EXPECT_EQ(sSite->RequestsFor("/api/resources/firmware/C1/windows/latest", 1).size(), 1u);
    EXPECT_EQ(sSite->RequestsFor("/api/resources/soft/A1;B1/windows/latest", 1).size(), 1u);
    EXPECT_EQ(manager->Products().size(), 4u);

    manager->AddProduct(private_);
    EXPECT_TRUE(sSite->RequestsFor("/api/resources/soft/D1/windows/latest").empty());
    EXPECT_EQ(manager->GetProduct(ProductKey{"D1", "soft"}).mLatestVersion, "");
    EXPECT_EQ(manager->GetProduct(ProductKey{"D1", "soft"}).Status(), ProductStatus::Unknown);
}

TEST_F(UpdateManagerTest, ACompleteVerifiedInstallerOnDiskMakesTheInstallerAvailable)
{
    const std::string content = TestSupport::PatternBytes(1000);
    Serve("ready", {Entry("ready", "2.1.0", sSite->Url("/files/ready.exe"))});
    TestSupport::WriteFile(Downloads() / "ready.exe", content);
    TestSupport::WriteFile(Downloads() / "ready.exe.confirm", "{\"size\": \"1000\"}");
    const auto manager = MakeManager();

    manager->AddProduct(Info("ready"));

    EXPECT_EQ(manager->GetProduct(ProductKey{"ready", "soft"}).Status(), ProductStatus::InstallerAvailable);
}

TEST_F(UpdateManagerTest, AListenerAddedAfterAddProductOnlyHearsLaterChanges)
{
    Serve("late", {Entry("late", "2.1.0", sSite->Url("/files/late.exe"))});
    const auto manager = MakeManager();
    manager->AddProduct(Info("late"));
    EventRecorder<ProductChangedEvent> changes;
    manager->AddListener(&changes);
    const ProductKey key{"late", "soft"};

    manager->UpdateProductStates();
    EXPECT_TRUE(changes.mEvents.empty());

    manager->GetProduct(key).mInstaller.SetStatus(ProductStatus::DownloadInterrupted);
    manager->UpdateProductStates();
    ASSERT_EQ(changes.mEvents.size(), 1u);
    EXPECT_TRUE(mLog.Contains("State for product late (soft) switch from download interrupted to update needed"));

    manager->RemoveListener(&changes);
    manager->GetProduct(key).mInstaller.SetStatus(ProductStatus::DownloadPaused);
    manager->UpdateProductStates();
    EXPECT_EQ(changes.mEvents.size(), 1u);
}

TEST_F(UpdateManagerTest, InstallCompleteIsAnnouncedOnEveryPassUntilAComputationMovesIt)
{
    Serve("done", {Entry("done", "2.1.0", sSite->Url("/files/done.exe"))});
    const auto manager = MakeManager();
    manager->AddProduct(Info("done"));
    EventRecorder<ProductChangedEvent> changes;
    manager->AddListener(&changes);
    const ProductKey key{"done", "soft"};
    manager->GetProduct(key).mInstaller.SetStatus(ProductStatus::InstallComplete);

    for (int pass = 0; pass < 3; ++pass) {
        manager->UpdateProductStates();
    }
    EXPECT_EQ(changes.mEvents.size(), 3u);

    EXPECT_TRUE(manager->RefreshProduct(key));
    EXPECT_EQ(manager->GetProduct(key).Status(), ProductStatus::UpToDate);
    manager->UpdateProductStates();
    EXPECT_EQ(changes.mEvents.size(), 3u);
    EXPECT_FALSE(manager->RefreshProduct(ProductKey{"done", "other"}));
}

TEST_F(UpdateManagerTest, DownloadPathIsTheUrlsLastSegmentInTheDownloadsFolder)
{
    const auto manager = MakeManager();
    EXPECT_EQ(manager->DownloadFolder(), Downloads());
    EXPECT_EQ(manager->GetDownloadPath("setup.exe"), Downloads() / "setup.exe");
    EXPECT_EQ(manager->GetDownloadPath("http://host/a/My%20Setup.exe"), Downloads() / "My%20Setup.exe");
    // A signed manifest names the file.
    EXPECT_EQ(manager->GetDownloadPath("http://host/a/b.zip", "setup.exe"), Downloads() / "setup.exe");
}

// A name from the server must not lead out of the Downloads folder, and must
// be one Windows can create; a query string stays part of the name.
TEST_F(UpdateManagerTest, DownloadPathRefusesNamesThatAreNotPlainFileNames)
{
    const auto manager = MakeManager();
    for (const std::string url :
         {"http://host/", "http://host/.", "http://host/..", "http://host/a\\..\\b.exe", "C:evil.exe",
          "http://host/tab\tname.exe", "http://host/bell\x07.exe", "http://host/a/setup.exe?token=1",
          "http://host/setup.exe.", "http://host/setup.exe%20 ", "http://host/Aux.exe", "http://host/lpt1",
          // not UTF-8: overlong "/", past U+10FFFF, a lone continuation byte, a surrogate
          "http://host/a\xC0\xAF" "b.exe", "http://host/\xF4\x90\x80\x80.exe", "http://host/setup\x80.exe",
          "http://host/\xED\xA0\x80.exe"}) {
        EXPECT_TRUE(manager->GetDownloadPath(url).empty()) << url;
    }
    EXPECT_TRUE(mLog.Contains("Refused download file name '..' of http://host/.."));
    EXPECT_TRUE(manager->GetDownloadPath("").empty());
}

TEST_F(UpdateManagerTest, ComponentsTakeTheirInstalledHashFromTheirInformationFiles)
{
    const TestSupport::TempDir prefs;
    const fs::path shared = fs::path(std::getenv("ProgramData")) / "Corvane" / "Shared" / "Install";
    fs::create_directories(prefs.Path() / "Install");
    fs::create_directories(shared);
    TestSupport::WriteFile(prefs.Path() / "Install" / "engine.info", "engine\r\nh-engine\r\n");
    TestSupport::WriteFile(shared / "sounds.info", "sounds\nold-hash\n");
    TestSupport::WriteFile(shared / "engine.info", "engine\nnot-read\n");
    const auto component = [this](const std::string& inName) {
        return "{\"name\": \"" + inName + "\", \"kind\": \"" + inName + "\", \"checksum\": \"c\", \"hash\": \"h-"
               + inName + "\", \"size\": 10, \"permalink\": \"" + sSite->Url("/files/" + inName + ".bin") + "\"}";
    };
    Serve("parts", {Entry("parts", "2.1.0", sSite->Url("/files/parts.exe"),
                          "\"components\": [" + component("engine") + ", " + component("sounds") + "]")});
    const auto manager = MakeManager();
    LocalProductInfo info = Info("parts");
    info.prefs_path = prefs.Path().string();

    manager->AddProduct(info);

    const auto& components = manager->GetProduct(ProductKey{"parts", "soft"}).mInstaller.mInstallComponents;
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(components[0].installedHash, "h-engine");
    EXPECT_EQ(components[0].status, ProductStatus::UpToDate);
    EXPECT_FALSE(components[0].infoFound);
    EXPECT_EQ(components[1].installedHash, "old-hash");
    EXPECT_EQ(components[1].status, ProductStatus::UpdateNeeded);
    EXPECT_TRUE(components[1].infoFound);
    EXPECT_EQ(components[1].path, Downloads() / "sounds.bin");
}

// Without a data folder the shared information files have no place: none is
// read, the working folder's least of all.
TEST_F(UpdateManagerTest, WithoutTheDataFolderNoSharedInformationFileIsRead)
{
    const fs::path working = fs::current_path();
    const fs::path install = mTemp.Path() / "Corvane" / "Shared" / "Install";
    fs::create_directories(install);
    TestSupport::WriteFile(install / "sounds.info", "sounds\nh-sounds\n");
    Serve("unshared", {Entry("unshared", "2.1.0", sSite->Url("/files/unshared.exe"),
                             "\"components\": [{\"name\": \"sounds\", \"kind\": \"sounds\", \"checksum\": \"c\", "
                             "\"hash\": \"h-sounds\", \"size\": 10, \"permalink\": \""
                                 + sSite->Url("/files/sounds.bin") + "\"}]")});
    std::vector<InstallerComponent> components;
    std::string dataFolder;
    {
        // "/" trims to no folder at all.
        const TestSupport::ScopedEnvironment noData("ProgramData", "/");
        Corvane::Resources::Destroy();
        dataFolder = Corvane::Resources::Instance().GetProgramDataPath();
        fs::current_path(mTemp.Path());
        const auto manager = MakeManager();
        manager->AddProduct(Info("unshared"));
        components = manager->GetProduct(ProductKey{"unshared", "soft"}).mInstaller.mInstallComponents;
        fs::current_path(working);
    }
    Corvane::Resources::Destroy(); // made again from the suite's ProgramData
    EXPECT_EQ(dataFolder, "");
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(components[0].installedHash, "");
    EXPECT_FALSE(components[0].infoFound);
}

// With a definition file, a refresh takes the product's record from a fresh scan.
TEST_F(UpdateManagerTest, RefreshRescansAProductTheDefinitionFileLists)
{
    const fs::path definition = mTemp.Path() / "scanner.json";
    TestSupport::WriteFile(definition, R"({"scanner": [{"sku": "listed", "name": "Listed name"}]})");
    Serve("listed", {Entry("listed", "2.1.0", sSite->Url("/files/listed.exe"))});
    UpdateManager manager(definition.string(), sSite->Url(), {});
    EXPECT_TRUE(manager.DefinitionLoaded());
    LocalProductInfo info = Info("listed");
    info.name = "Caller's name";
    manager.AddProduct(info);

    EXPECT_TRUE(manager.RefreshProduct(ProductKey{"listed", "soft"}));

    const ProductDescription& product = manager.GetProduct(ProductKey{"listed", "soft"});
    EXPECT_EQ(product.mLocalInfo.name, "Listed name");
    EXPECT_EQ(product.mLocalInfo.version, "not_installed");
    EXPECT_EQ(product.Status(), ProductStatus::UpdateNeeded);
    EXPECT_FALSE(UpdateManager("", sSite->Url(), {}).DefinitionLoaded());
}
