#include "updatemanager/src/trust/TrustStateStore.h"

#include "platform/SystemError.h"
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

    ASSERT_TRUE(mStore.Save(mKey, {"2026-12-02T12:00:00Z", "2.0.0", {"setup.exe", "addon.bin"}}));
    const TrustFloor floor = mStore.Load(mKey);
    EXPECT_EQ(floor.issued, "2026-12-02T12:00:00Z");
    EXPECT_EQ(floor.installedVersion, "2.0.0");
    EXPECT_EQ(floor.files, (std::vector<std::string>{"setup.exe", "addon.bin"}));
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

// A scanner holds the fresh temporary file: its rename is tried again while
// the hold lasts, and only a hold past the retries fails the save, which then
// leaves the old state and no temporary file.
TEST_F(TrustStateStoreTest, AHeldFileIsRenamedOnceReleased)
{
    struct Case {
        int heldRenames;
        bool saved;
    };
    for (const Case& c : {Case{1, true}, Case{3, true}, Case{1000, false}}) {
        const TempDir dir;
        int renames = 0;
        const TrustStateStore store(dir.Path(), [&](const fs::path& inFrom, const fs::path& inTo,
                                                    boost::system::error_code& outError) {
            if (++renames <= c.heldRenames) {
                outError.assign(Corvane::Platform::HeldFileErrorCode(), boost::system::system_category());
                return;
            }
            fs::rename(inFrom, inTo, outError);
        });
        ASSERT_TRUE(TrustStateStore(dir.Path()).Save(mKey, {"2026-12-01T12:00:00Z", ""}));

        EXPECT_EQ(store.Save(mKey, {"2026-12-02T12:00:00Z", "2.0.0"}), c.saved) << c.heldRenames;

        EXPECT_EQ(store.Load(mKey).issued, c.saved ? "2026-12-02T12:00:00Z" : "2026-12-01T12:00:00Z");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1) << c.heldRenames;
        if (c.saved) {
            EXPECT_EQ(renames, c.heldRenames + 1);
        }
    }
}

TEST(TrustStateStoreFolder, IsInTheLocalApplicationDataFolder)
{
    const fs::path folder = TrustStateStore::DefaultFolder();
    EXPECT_EQ(folder.filename().string(), "Updater");
    EXPECT_EQ(folder.parent_path().filename().string(), "Corvane");
}
