#include "platform/PrivateFile.h"

#include "tests/support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>

// The mode a key file has from its first moment, and the links it must not follow.

namespace fs = boost::filesystem;
using Corvane::Platform::PrivateFile;
using TestSupport::TempDir;

namespace {

// Sets the process's umask for the scope.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t inMask) : mOld(::umask(inMask)) {}
    ~ScopedUmask() { ::umask(mOld); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t mOld;
};

} // namespace

TEST(PrivateFileMode, OwnerOnlyFromCreationWhateverTheUmask)
{
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        TempDir folder;
        const fs::path path = folder.Path() / "key.pem";
        PrivateFile file;
        int error = 0;
        {
            ScopedUmask umask(mask);
            ASSERT_EQ(PrivateFile::Create(path.string(), file, error), PrivateFile::Creation::Created) << error;
        }
        // Open, empty and not yet written: the mode it was created with.
        EXPECT_EQ(fs::status(path).permissions(), fs::owner_read | fs::owner_write) << "umask " << std::oct << mask;
        ASSERT_TRUE(file.Write("secret", error));
        file.Close();
        EXPECT_EQ(fs::status(path).permissions(), fs::owner_read | fs::owner_write) << "umask " << std::oct << mask;
    }
}

TEST(PrivateFileMode, NeverFollowsALink)
{
    TempDir folder;
    const fs::path target = folder.Path() / "elsewhere";
    TestSupport::WriteFile(target, "other");
    fs::permissions(target, fs::owner_read | fs::owner_write | fs::group_read | fs::others_read);
    fs::create_symlink(target, folder.Path() / "to-file");
    fs::create_symlink(folder.Path() / "nothing", folder.Path() / "dangling");
    for (const char* name : {"to-file", "dangling"}) {
        PrivateFile file;
        int error = 0;
        EXPECT_EQ(PrivateFile::Create((folder.Path() / name).string(), file, error), PrivateFile::Creation::Exists)
            << name;
    }
    EXPECT_FALSE(fs::exists(folder.Path() / "nothing")) << "the dangling link's target is not created";
    EXPECT_EQ(TestSupport::ReadFile(target), "other");
    EXPECT_EQ(fs::status(target).permissions(), fs::owner_read | fs::owner_write | fs::group_read | fs::others_read);
}
