// The Linux updater built to trust the test keys, through the relay.
#include "tests/integration/updater/RelayedUpdate.h"
#include "tests/integration/updater/UpdaterFixture.h"
#include "tests/support/TestPaths.h"

using namespace UpdaterTests;

class RelayedUpdateTest : public RelayedUpdateFixture<UpdaterFixture>
{
protected:
    void SetUp() override
    {
        RelayedUpdateFixture::SetUp();
        mProgram = TestPaths::UpdaterSignedTest();
    }
};

TEST_P(RelayedUpdateTest, OnlyWhatTheKeysSignedRunsThroughAManInTheMiddle)
{
    RunRelayCase();
}

INSTANTIATE_TEST_SUITE_P(Relay, RelayedUpdateTest, ::testing::ValuesIn(RelayCases()), RelayCaseName);
