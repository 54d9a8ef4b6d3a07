#include "common/TransientRetry.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using Corvane::TransientRetry;
using std::chrono::milliseconds;

namespace {

// A retry whose waits are recorded instead of slept.
class TransientRetryTest : public ::testing::Test
{
protected:
    milliseconds Waited() const { return std::accumulate(mWaits.begin(), mWaits.end(), milliseconds(0)); }

    TestSupport::LogCapture mLog;
    std::vector<milliseconds> mWaits;
    TransientRetry mRetry{"install", "start of setup.exe", [this](milliseconds inWait) { mWaits.push_back(inWait); }};
};

} // namespace

TEST_F(TransientRetryTest, TransientFailuresBackOffForThreeSecondsThenGiveUp)
{
    int retries = 0;
    while (mRetry.Again(true, "in use")) {
        ++retries;
    }
    EXPECT_EQ(mWaits, (std::vector<milliseconds>{milliseconds(50), milliseconds(100), milliseconds(200),
                                                 milliseconds(400), milliseconds(800), milliseconds(800),
                                                 milliseconds(650)}));
    EXPECT_EQ(Waited(), TransientRetry::kTotalWait);
    EXPECT_FALSE(mRetry.Again(true, "in use")) << "no time is left";
    ASSERT_EQ(mLog.Records().size(), static_cast<std::size_t>(retries));
    for (const auto& record : mLog.Records()) {
        EXPECT_EQ(record.level, "debug");
        EXPECT_EQ(record.channel, "install");
    }
    EXPECT_TRUE(mLog.Has("Retrying start of setup.exe in 50 ms (in use)"));
}

TEST_F(TransientRetryTest, OtherFailuresFailAtOnce)
{
    EXPECT_FALSE(mRetry.Again(false, "not found"));
    EXPECT_TRUE(mWaits.empty());
    EXPECT_TRUE(mLog.Records().empty());
}

TEST_F(TransientRetryTest, FileErrorsAreClassifiedByThePlatform)
{
    EXPECT_FALSE(mRetry.Again(boost::system::error_code())) << "success";
    EXPECT_FALSE(mRetry.Again(boost::system::error_code(ENOENT, boost::system::generic_category())));
    EXPECT_TRUE(mWaits.empty());
}
