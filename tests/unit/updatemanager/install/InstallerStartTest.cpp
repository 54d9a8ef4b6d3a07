#include "updatemanager/src/install/Installer.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <deque>

using namespace Corvane::UpdateManager;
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

// Answers each start with the next scripted outcome (the last one repeating)
// and records the mode of each start.
class FakeStarter
{
public:
    explicit FakeStarter(std::deque<StartOutcome> inOutcomes) : mOutcomes(std::move(inOutcomes)) {}

    ProgramStarter Starter()
    {
        return [this](const std::string&, const std::vector<std::string>&, StartMode inMode) {
            mModes.push_back(inMode);
            const StartOutcome outcome = mOutcomes.front();
            if (mOutcomes.size() > 1) {
                mOutcomes.pop_front();
            }
            return outcome;
        };
    }

    Modes mModes;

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

// A silent install of an installer file whose starts the fake answers.
class InstallerStartFixture : public ::testing::Test
{
protected:
    explicit InstallerStartFixture(std::deque<StartOutcome> inOutcomes) : mStarter(std::move(inOutcomes))
    {
        mInstaller.mInstallerPath = mDir.Path() / "setup.exe";
        TestSupport::WriteFile(mInstaller.mInstallerPath, "MZ");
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
