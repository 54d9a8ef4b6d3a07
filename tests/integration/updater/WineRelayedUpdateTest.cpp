// updater.exe built to trust the test keys, under Wine, through the relay
// (which runs here, beside nginx). The prefix is shared and kept between
// runs: what the program remembers of accepted answers is forgotten first.
#include "tests/integration/updater/RelayedUpdate.h"
#include "tests/integration/updater/WineUpdaterFixture.h"
#include "tests/support/Capability.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>

namespace fs = boost::filesystem;
using namespace UpdaterTests;

class WineRelayedUpdateTest : public RelayedUpdateFixture<WineUpdaterFixture>
{
protected:
    void SetUp() override
    {
        RelayedUpdateFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        mProgram = "updater_signed_test.exe";
        const bool built = fs::exists(WindowsBuild() / "bin" / mProgram);
        if (std::getenv("UPDATER_WIN64_E2E_REQUIRED") != nullptr) {
            ASSERT_TRUE(built) << mProgram << " not in " << WindowsBuild();
        }
        REQUIRE_CAPABILITY(built, mProgram + " not in " + WindowsBuild().string());
        ForgetAcceptedAnswers();
    }

    // The relay cases' state files in the prefix user's local application data.
    static void ForgetAcceptedAnswers()
    {
        const fs::path state = sPrefix / "drive_c/users" / sUser / "AppData/Local/Corvane/Updater";
        if (!fs::is_directory(state)) {
            return;
        }
        for (const auto& entry : fs::directory_iterator(state)) {
            if (entry.path().filename().string().rfind("soft_relayed-", 0) == 0) {
                fs::remove(entry.path());
            }
        }
    }
};

TEST_P(WineRelayedUpdateTest, OnlyWhatTheKeysSignedRunsThroughAManInTheMiddle)
{
    RunRelayCase();
}

INSTANTIATE_TEST_SUITE_P(Relay, WineRelayedUpdateTest, ::testing::ValuesIn(RelayCases()), RelayCaseName);
