#include "common/CTiming.h"

#include "common/CLog.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

TEST(CTiming, ReportsInTheChosenUnit)
{
    TestSupport::ScopedEnvironment settings("UPDATER_LOG", nullptr);
    TestSupport::TempDir dir;
    CSingleton<CLog>::Destroy();
    CSingleton<CLog>::Instance().Configure("file=" + (dir.Path() / "log").string() + ",timing=info");
    TestSupport::RecordingSink sink;
    CSingleton<CLog>::Instance().SetLineSink(&sink);
    long long slept = 0; // measured: sleeping may end early where the runtime sleeps whole milliseconds
    {
        Corvane::CTiming timing("Step", "timing", LogLevels::Info, false);
        EXPECT_STREQ(timing.GetUnitName(), "micros");
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::microseconds(2500));
        slept = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    }
    {
        Corvane::CTiming timing("ProcessProductInfo", "timing", LogLevels::Info, true);
        EXPECT_STREQ(timing.GetUnitName(), "ms");
    }
    CSingleton<CLog>::Destroy();
    ASSERT_EQ(sink.mLines.size(), 2u);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(sink.mLines[0], match, std::regex(R"(\| Step : (\d+) micros\n$)"))) << sink.mLines[0];
    EXPECT_GE(std::stoll(match[1]), slept);
    EXPECT_TRUE(std::regex_search(sink.mLines[1], std::regex(R"(\| ProcessProductInfo : \d+ ms\n$)"))) << sink.mLines[1];
}
