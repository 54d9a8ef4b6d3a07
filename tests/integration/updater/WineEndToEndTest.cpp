// Whole runs of updater.exe under Wine, case by case of the outcome table:
// what Windows gave the installer and the relaunched product, what was asked
// of the servers, what is left in the prefix's Downloads folder, and the
// window's buttons after a failed install.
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
