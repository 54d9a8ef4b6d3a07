// Whole runs of updater.exe under Wine, case by case of the outcome table:
// what Windows gave the installer and the relaunched product, what was asked
// of the servers, what is left in the prefix's Downloads folder, and the
// window's buttons after a failed install; and a close while the server
// holds the download.
#include "tests/integration/updater/WineUpdaterFixture.h"

#include <gtest/gtest.h>

using namespace UpdaterTests;

class WineOutcomeTest : public WineUpdaterFixture, public ::testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(WineOutcomeTest, WindowStateInstallerRunsRelaunchAndFilesLeft)
{
    RunOutcomeCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, WineOutcomeTest, ::testing::ValuesIn(OutcomeCases()), OutcomeCaseName);

// Closed while the server holds the download: updater.exe ends at once.
class WineCloseDuringStallTest : public WineUpdaterFixture, public ::testing::WithParamInterface<Stall>
{
};

TEST_P(WineCloseDuringStallTest, EndsAtOnceWithoutRelaunch)
{
    CloseWhileTheServerStalls(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, WineCloseDuringStallTest, ::testing::Values(Stall::MidBody, Stall::RefusedBody),
                         [](const auto& inInfo) {
                             return std::string(inInfo.param == Stall::MidBody ? "MidBody" : "RefusedBody");
                         });
