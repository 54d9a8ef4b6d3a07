#include "updatemanager/src/trust/TrustStateStore.h"

#include "tests/support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

using namespace Corvane::UpdateManager;
using TestSupport::TempDir;
namespace fs = boost::filesystem;

namespace {

class TrustStateStoreTest : public ::testing::Test
{
protected:
    TempDir mDir;
    TrustStateStore mStore{mDir.Path() / "state"};
    TrustStateKey mKey{"soft", "sample-product", "staging"};
};

} // namespace

TEST_F(TrustStateStoreTest, SavedFloorIsLoadedBackAndReplaced)
{
    ASSERT_TRUE(mStore.Save(mKey, {"2026-12-01T12:00:00Z", ""}));
    EXPECT_EQ(mStore.Load(mKey).issued, "2026-12-01T12:00:00Z");
    EXPECT_EQ(mStore.Load(mKey).installedVersion, "");

    ASSERT_TRUE(mStore.Save(mKey, {"2026-12-02T12:00:00Z", "2.0.0"}));
    const TrustFloor floor = mStore.Load(mKey);
    EXPECT_EQ(floor.issued, "2026-12-02T12:00:00Z");
    EXPECT_EQ(floor.installedVersion, "2.0.0");
    EXPECT_EQ(std::distance(fs::directory_iterator(mDir.Path() / "state"), fs::directory_iterator()), 1)
        << "no temporary file is left";
}

TEST_F(TrustStateStoreTest, EachProductHasItsOwnFile)
{
    ASSERT_TRUE(mStore.Save(mKey, {"2026-12-01T12:00:00Z", "2.0.0"}));
    const TrustStateKey others[] = {
        {"plugin", "sample-product", "staging"},
        {"soft", "other-product", "staging"},
        {"soft", "sample-product", ""},
        {"soft", "sample", "product_staging"},
    };
    for (const TrustStateKey& other : others) {
        EXPECT_EQ(mStore.Load(other).issued, "") << other.type << " " << other.sku << " " << other.affinity;
        EXPECT_NE(mStore.FileOf(other), mStore.FileOf(mKey));
    }
}

TEST_F(TrustStateStoreTest, FileNameStaysInTheFolder)
{
    const TrustStateKey hostile{"soft", "../..\\x:y", "a/b"};
    EXPECT_EQ(mStore.FileOf(hostile).parent_path(), mDir.Path() / "state");
    EXPECT_EQ(mStore.FileOf(hostile).filename().string(), "soft_..%2F..%5Cx%3Ay_a%2Fb.json");
}

TEST_F(TrustStateStoreTest, MissingOrUnreadableFileMeansNoFloor)
{
    EXPECT_EQ(mStore.Load(mKey).issued, "") << "missing";
    const std::string unreadable[] = {"", "{\"issued\": ", "[1]", "{\"issued\": \"yesterday\"}"};
    fs::create_directories(mDir.Path() / "state");
    for (const std::string& content : unreadable) {
        TestSupport::WriteFile(mStore.FileOf(mKey), content);
        const TrustFloor floor = mStore.Load(mKey);
        EXPECT_EQ(floor.issued + floor.installedVersion, "") << content;
    }
}

TEST_F(TrustStateStoreTest, UnwritableFolderFailsTheSave)
{
    TestSupport::WriteFile(mDir.Path() / "state", "a file where the folder should be");
    EXPECT_FALSE(mStore.Save(mKey, {"2026-12-01T12:00:00Z", "2.0.0"}));
}

TEST(TrustStateStoreFolder, IsInTheLocalApplicationDataFolder)
{
    const fs::path folder = TrustStateStore::DefaultFolder();
    EXPECT_EQ(folder.filename().string(), "Updater");
    EXPECT_EQ(folder.parent_path().filename().string(), "Corvane");
}
