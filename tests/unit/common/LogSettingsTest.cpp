#include "common/LogSettings.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(LogSettings, ReadsEveryKindOfItem)
{
    std::ostringstream errors;
    const LogSettings settings =
        LogSettings::Parse("console,csv,nocolour,file=/tmp/u.log,level=info,web=debug,install=error", errors);
    EXPECT_EQ(errors.str(), "");
    EXPECT_TRUE(settings.mConsole);
    EXPECT_TRUE(settings.mCsv);
    EXPECT_FALSE(settings.mColours);
    EXPECT_EQ(settings.mFilePath, "/tmp/u.log");
    EXPECT_EQ(settings.mDefaultLevel, LogLevels::Info);
    EXPECT_EQ(settings.mChannelLevels, (std::map<std::string, LogLevel>{{"web", 0}, {"install", 4}}));
}

TEST(LogSettings, EmptyTextTurnsNothingOn)
{
    std::ostringstream errors;
    const LogSettings settings = LogSettings::Parse("", errors);
    EXPECT_FALSE(settings.mConsole);
    EXPECT_TRUE(settings.mFilePath.empty());
    EXPECT_EQ(errors.str(), "");
}

TEST(LogSettings, ReportsEachUnknownItemOnceAndKeepsTheRest)
{
    std::ostringstream errors;
    const LogSettings settings = LogSettings::Parse("verbose,console,web=loud,=x,file=", errors);
    EXPECT_TRUE(settings.mConsole);
    EXPECT_TRUE(settings.mChannelLevels.empty());
    EXPECT_EQ(errors.str(), "UPDATER_LOG: ignoring unknown item \"verbose\"\n"
                            "UPDATER_LOG: ignoring unknown item \"web=loud\"\n"
                            "UPDATER_LOG: ignoring unknown item \"=x\"\n"
                            "UPDATER_LOG: ignoring unknown item \"file=\"\n");
}
