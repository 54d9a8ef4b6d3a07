#include "common/CLog.h"

#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <iostream>
#include <regex>

using TestSupport::ScopedEnvironment;

namespace {

// Captures what the logger writes to standard output.
class CoutCapture
{
public:
    CoutCapture() : mOld(std::cout.rdbuf(mBuffer.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(mOld); }
    std::string Text() const { return mBuffer.str(); }

private:
    std::ostringstream mBuffer;
    std::streambuf* mOld;
};

void Log(CLog& ioLog, const std::string& inChannel, LogLevel inLevel, const std::string& inText)
{
    if (ioLog.IsEnabled(inChannel, inLevel)) {
        std::ostringstream message;
        message << inText;
        ioLog.Write(inChannel, inLevel, message);
    }
}

} // namespace

class CLogTest : public ::testing::Test
{
protected:
    ScopedEnvironment mNoSettings{"UPDATER_LOG", nullptr};
    CLog mLog;
    CoutCapture mCout;
};

TEST_F(CLogTest, WithNoOutputNothingIsEnabledAndNoChannelIsRecorded)
{
    for (LogLevel level = LogLevels::Debug; level <= LogLevels::Assert; ++level) {
        EXPECT_FALSE(mLog.IsEnabled("web", level));
    }
    EXPECT_FALSE(mLog.ChannelLevel("web"));
    EXPECT_EQ(mCout.Text(), "");
}

TEST_F(CLogTest, UnknownChannelStartsAtWarning)
{
    mLog.SetConsoleOutput(true);
    EXPECT_FALSE(mLog.IsEnabled("web", LogLevels::Info));
    EXPECT_EQ(mLog.ChannelLevel("web"), LogLevels::Warning);
    EXPECT_TRUE(mLog.IsEnabled("web", LogLevels::Warning));
    EXPECT_TRUE(mLog.IsEnabled("web", LogLevels::Assert));
}

TEST_F(CLogTest, TextLinePadsEveryField)
{
    const std::string line = mLog.FormatText("download", LogLevels::Info, "Downloading");
    const std::regex shape(R"(\| (\d+) +\| T(\d+) *\| download    \| info    \| Downloading\n)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, shape)) << line;
    EXPECT_EQ(line.find(" | T"), 11u) << "elapsed milliseconds take at least 9 columns";
    EXPECT_GE(line.find(" | download"), line.find(" | T") + 8) << "thread id takes at least 5 columns";
}

TEST_F(CLogTest, LongChannelIsWrittenWhole)
{
    const std::string line = mLog.FormatText("a_very_long_channel", LogLevels::Error, "x");
    EXPECT_NE(line.find(" | a_very_long_channel | error   | x\n"), std::string::npos) << line;
}

TEST_F(CLogTest, CsvLineQuotesTheMessage)
{
    EXPECT_TRUE(std::regex_match(mLog.FormatCsv("web", LogLevels::Notice, "plain"),
                                 std::regex(R"(\d+,\d+,web,notice,"plain"\n)")));
    EXPECT_TRUE(std::regex_match(mLog.FormatCsv("web", LogLevels::Notice, "say \"hi\""),
                                 std::regex(R"(\d+,\d+,web,notice,"say ""hi"""\n)")));
}

TEST_F(CLogTest, ConsoleColoursWarningsAndErrorsAndResetsEveryLine)
{
    mLog.SetConsoleOutput(true);
    mLog.SetChannelLevel("web", LogLevels::Debug);
    Log(mLog, "web", LogLevels::Info, "i");
    Log(mLog, "web", LogLevels::Warning, "w");
    Log(mLog, "web", LogLevels::Error, "e");
    const std::string text = mCout.Text();
    EXPECT_TRUE(std::regex_match(text, std::regex("\\| [^\\n]*\\| i\\n\x1B\\[0m"
                                                  "\x1B\\[1;33m\\| [^\\n]*\\| w\\n\x1B\\[0m"
                                                  "\x1B\\[1;31m\\| [^\\n]*\\| e\\n\x1B\\[0m")))
        << text;
}

TEST_F(CLogTest, NoColourWritesPlainLines)
{
    mLog.Configure("console,nocolour,csv");
    Log(mLog, "web", LogLevels::Error, "e");
    EXPECT_TRUE(std::regex_match(mCout.Text(), std::regex(R"(\d+,\d+,web,error,"e"\n)"))) << mCout.Text();
}

TEST_F(CLogTest, FileOutputAppendsToTheFileOnly)
{
    TestSupport::TempDir dir;
    const auto path = dir.Path() / "updater.log";
    TestSupport::WriteFile(path, "earlier\n");
    mLog.Configure("console,file=" + path.string() + ",level=info");
    TestSupport::RecordingSink sink;
    mLog.SetLineSink(&sink);
    Log(mLog, "install", LogLevels::Info, "Installing");
    Log(mLog, "install", LogLevels::Debug, "dropped");
    const std::vector<std::string> lines = TestSupport::ReadLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "earlier");
    EXPECT_NE(lines[1].find("| install     | info    | Installing"), std::string::npos);
    EXPECT_EQ(mCout.Text(), "");
    ASSERT_EQ(sink.mLines.size(), 1u);
    EXPECT_EQ(sink.mLines[0], lines[1] + "\n");
}

TEST_F(CLogTest, MacroBuildsTheMessageOnlyWhenWanted)
{
    int built = 0;
    auto count = [&built] { return ++built; };
    CSingleton<CLog>::Destroy();
    CLOG("web", LogLevels::Error, "value " << count());
    EXPECT_EQ(built, 0);
    CSingleton<CLog>::Instance().Configure("console");
    TestSupport::RecordingSink sink;
    CSingleton<CLog>::Instance().SetLineSink(&sink);
    const int mNbBytes = 42;
    CLOG("web", LogLevels::Error, "HttpClient::HasBytesToRead: Complete" << CLOG_VAR(mNbBytes));
    CSingleton<CLog>::Destroy();
    ASSERT_EQ(sink.mLines.size(), 1u);
    EXPECT_NE(sink.mLines[0].find("| HttpClient::HasBytesToRead: Complete\n[LOG] ## mNbBytes = 42\n"),
              std::string::npos)
        << sink.mLines[0];
}
