// The Linux updater built to trust the test keys, through the relay.
#include "tests/integration/updater/RelayedUpdate.h"
#include "tests/integration/updater/UpdaterFixture.h"

using namespace UpdaterTests;

class RelayedUpdateTest : public RelayedUpdateFixture<UpdaterFixture>
{
protected:
    void SetUp() override
    {
        RelayedUpdateFixture::SetUp();
        mProgram = UPDATER_SIGNED_TEST_BINARY_PATH;
    }
};

TEST_P(RelayedUpdateTest, OnlyWhatTheKeysSignedRunsThroughAManInTheMiddle)
{
    RunRelayCase();
}

INSTANTIATE_TEST_SUITE_P(Relay, RelayedUpdateTest, ::testing::ValuesIn(RelayCases()), RelayCaseName);
