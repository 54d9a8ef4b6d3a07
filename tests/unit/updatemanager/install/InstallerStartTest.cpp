#include "updatemanager/src/install/Installer.h"

#include "tests/support/LogCapture.h"
#include "Corvane/UpdateManager/FileChecksum.h"
#include "updatemanager/src/install/ConfirmFile.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>

namespace fs = boost::filesystem;
using namespace Corvane::UpdateManager;
using Corvane::Platform::HeldFile;
using Corvane::Platform::StartFailure;
using Corvane::Platform::StartMode;
using Corvane::Platform::StartOutcome;

namespace {

using Modes = std::vector<StartMode>;

StartOutcome Exited(int inCode)
{
    StartOutcome outcome;
    outcome.exitCode = inCode;
    return outcome;
}

StartOutcome Refused(StartFailure inFailure, int inCode, const char* inMessage)
{
    return StartOutcome{std::nullopt, inFailure, inCode, inMessage};
}

const StartOutcome kNeedsElevation = Refused(StartFailure::ElevationRequired, 740, "elevation required");
const StartOutcome kDeclined = Refused(StartFailure::Cancelled, 1223, "cancelled by the user");
const StartOutcome kNotFound = Refused(StartFailure::Other, 2, "file not found");
const StartOutcome kBusy = Refused(StartFailure::FileBusy, 32, "used by another process");

// The bytes a start of the held file would run.
std::string HeldBytes(const HeldFile& inFile)
{
    std::string bytes;
    char buffer[4096];
    std::int64_t read = 0;
    while ((read = inFile.ReadAt(bytes.size(), buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(read));
    }
    return bytes;
}

// Answers each start with the next scripted outcome (the last one repeating)
// and records the mode of each start and the bytes it was given. The first
// start runs mFirstRun before it answers, as the program would.
class FakeStarter
{
public:
    explicit FakeStarter(std::deque<StartOutcome> inOutcomes) : mOutcomes(std::move(inOutcomes)) {}

    ProgramStarter Starter()
    {
        return [this](const HeldFile& inProgram, const std::vector<std::string>&, StartMode inMode) {
            mModes.push_back(inMode);
            mStartedBytes.push_back(HeldBytes(inProgram));
            if (mFirstRun && mModes.size() == 1) {
                mFirstRun();
            }
            const StartOutcome outcome = mOutcomes.front();
            if (mOutcomes.size() > 1) {
                mOutcomes.pop_front();
            }
            return outcome;
        };
    }

    Modes mModes;
    std::vector<std::string> mStartedBytes;
    std::function<void()> mFirstRun;

private:
    std::deque<StartOutcome> mOutcomes;
};

struct StartCase {
    const char* name;
    std::deque<StartOutcome> outcomes;
    ProductStatus status;
    Modes modes;
    std::vector<std::string> failedStarts; // the codes and texts logged, in order
};

void PrintTo(const StartCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

constexpr StartMode kPlain = StartMode::AsCaller;
constexpr StartMode kElevated = StartMode::Elevated;

const std::string kInstallerBytes = "MZ the checked installer";

// A silent install of an installer file whose starts the fake answers.
class InstallerStartFixture : public ::testing::Test
{
protected:
    explicit InstallerStartFixture(std::deque<StartOutcome> inOutcomes) : mStarter(std::move(inOutcomes))
    {
        mInstaller.mInstallerPath = mDir.Path() / "setup.exe";
        TestSupport::WriteFile(mInstaller.mInstallerPath, kInstallerBytes);
        mInstaller.mSilent = true;
        mInstaller.mStartProgram = mStarter.Starter();
    }

    ProductStatus Install()
    {
        mInstaller.SetStatus(ProductStatus::InstallInProgress);
        mInstaller.RunInstall();
        return mInstaller.Status();
    }

    TestSupport::TempDir mDir;
    FakeStarter mStarter;
    Installer mInstaller;
    TestSupport::LogCapture mLog;
};

class InstallerStartTest : public InstallerStartFixture, public ::testing::WithParamInterface<StartCase>
{
protected:
    InstallerStartTest() : InstallerStartFixture(GetParam().outcomes) {}
};

} // namespace

TEST_P(InstallerStartTest, StartFailuresDecideTheRunsAndTheStatus)
{
    EXPECT_EQ(Install(), GetParam().status);
    EXPECT_EQ(mStarter.mModes, GetParam().modes);
    const std::string prefix = "Failed to start " + mInstaller.mInstallerPath.string() + ": error ";
    std::vector<std::string> failedStarts;
    for (const auto& record : mLog.Records()) {
        if (record.level == "error" && record.message.rfind(prefix, 0) == 0) {
            failedStarts.push_back(record.message.substr(prefix.size()));
        }
    }
    EXPECT_EQ(failedStarts, GetParam().failedStarts);
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallerStartTest, ::testing::Values(
    StartCase{"elevation required: elevated start succeeds", {kNeedsElevation, Exited(0)},
              ProductStatus::InstallComplete, {kPlain, kElevated}, {"740 (elevation required)"}},
    StartCase{"elevation declined: no interactive retry", {kNeedsElevation, kDeclined},
              ProductStatus::InstallError, {kPlain, kElevated},
              {"740 (elevation required)", "1223 (cancelled by the user)"}},
    StartCase{"elevated installer fails: the interactive retry elevates again",
              {kNeedsElevation, Exited(1), kNeedsElevation, Exited(0)},
              ProductStatus::InstallComplete, {kPlain, kElevated, kPlain, kElevated},
              {"740 (elevation required)", "740 (elevation required)"}},
    StartCase{"another error: failed, retried interactively as before", {kNotFound},
              ProductStatus::InstallError, {kPlain, kPlain}, {"2 (file not found)", "2 (file not found)"}},
    StartCase{"file held for a moment: started once released", {kBusy, kBusy, Exited(0)},
              ProductStatus::InstallComplete, {kPlain, kPlain, kPlain}, {}}));

namespace {

class InstallerStartDeclined : public InstallerStartFixture
{
protected:
    InstallerStartDeclined() : InstallerStartFixture({kNeedsElevation, kDeclined, kNeedsElevation, Exited(0)}) {}
};

} // namespace

// The user's own "Launch Installer" after a declined prompt asks again.
TEST_F(InstallerStartDeclined, ALaterInstallAsksAgain)
{
    ASSERT_EQ(Install(), ProductStatus::InstallError);
    EXPECT_EQ(Install(), ProductStatus::InstallComplete);
    EXPECT_EQ(mStarter.mModes, (Modes{kPlain, kElevated, kPlain, kElevated}));
}

namespace {

// What the installer's first run does to its own file.
enum class Change {
    WrittenInPlace, // other bytes written into the file
    RenamedOver,    // another file renamed over its path
};

struct RecheckCase {
    const char* name;
    std::deque<StartOutcome> outcomes;
    Change change;
    bool signedDigest; // a SHA-256 to check against, else an MD5 alone
    Modes modes;       // the starts when the change does not reach the held file
};

void PrintTo(const RecheckCase& inCase, std::ostream* ioOut) { *ioOut << inCase.name; }

#ifdef _WIN32
constexpr bool kHoldDeniesWriting = true;
#else
constexpr bool kHoldDeniesWriting = false;
#endif

class InstallerRecheckTest : public InstallerStartFixture, public ::testing::WithParamInterface<RecheckCase>
{
protected:
    InstallerRecheckTest() : InstallerStartFixture(GetParam().outcomes)
    {
        const fs::path setup = mInstaller.mInstallerPath;
        const Checksums checksums = ComputeFileChecksums(setup);
        mInstaller.mInstallerChecksum = checksums.md5;
        mInstaller.mInstallerSha256 = GetParam().signedDigest ? checksums.sha256 : "";
        TestSupport::WriteFile(ConfirmPath(setup), "{}");
        const fs::path other = mDir.Path() / "other.exe";
        mStarter.mFirstRun = [setup, other, change = GetParam().change] {
            if (change == Change::WrittenInPlace) {
                std::ofstream(setup.string(), std::ios::binary | std::ios::trunc) << "MZ other bytes";
                return;
            }
            TestSupport::WriteFile(other, "MZ other bytes");
            boost::system::error_code ignored;
            fs::rename(other, setup, ignored);
        };
    }
};

} // namespace

// Whatever the first run did to its file, every start is given the checked
// bytes; bytes changed in the held file stop the next start as a changed
// download does.
TEST_P(InstallerRecheckTest, EveryStartIsOfTheCheckedBytes)
{
    const RecheckCase& row = GetParam();
    const ProductStatus status = Install();
    for (const std::string& bytes : mStarter.mStartedBytes) {
        EXPECT_EQ(bytes, kInstallerBytes);
    }
    const bool changeSeen = row.change == Change::WrittenInPlace && !kHoldDeniesWriting;
    if (!changeSeen) {
        EXPECT_EQ(mStarter.mModes, row.modes);
        EXPECT_EQ(status, ProductStatus::InstallComplete) << mLog.All();
        return;
    }
    EXPECT_EQ(mStarter.mModes, Modes{kPlain});
    EXPECT_EQ(status, row.signedDigest ? ProductStatus::DownloadError : ProductStatus::InstallInProgress);
    EXPECT_EQ(fs::exists(mInstaller.mInstallerPath), !row.signedDigest);
    EXPECT_EQ(fs::exists(ConfirmPath(mInstaller.mInstallerPath)), !row.signedDigest);
    EXPECT_TRUE(mLog.Contains("Invalid checksum of installer " + mInstaller.mInstallerPath.string()));
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallerRecheckTest, ::testing::Values(
    RecheckCase{"interactive retry after a silent run that rewrote its file", {Exited(1), Exited(0)},
                Change::WrittenInPlace, true, {kPlain, kPlain}},
    RecheckCase{"elevated start after a run that rewrote its file", {kNeedsElevation, Exited(0)},
                Change::WrittenInPlace, true, {kPlain, kElevated}},
    RecheckCase{"start retried after a busy one that rewrote its file", {kBusy, Exited(0)},
                Change::WrittenInPlace, true, {kPlain, kPlain}},
    RecheckCase{"unsigned: the MD5 is checked again", {Exited(1), Exited(0)},
                Change::WrittenInPlace, false, {kPlain, kPlain}},
    RecheckCase{"interactive retry after a file renamed over it", {Exited(1), Exited(0)},
                Change::RenamedOver, true, {kPlain, kPlain}},
    RecheckCase{"elevated start after a file renamed over it", {kNeedsElevation, Exited(0)},
                Change::RenamedOver, true, {kPlain, kElevated}}));
