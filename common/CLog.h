#pragma once

#include "common/CSingleton.h"
#include "common/LogLevel.h"
#include "common/LogLineSink.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

class LogSettings;

// The process-wide logger. No output is on by default, so no line is built;
// UPDATER_LOG turns outputs on when the logger is created (see LogSettings).
class CLog : public CSingleton<CLog>
{
public:
    CLog();
    ~CLog() override;

    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // Whether a line of that channel and level is wanted. A channel seen for
    // the first time gets the default minimum level.
    bool IsEnabled(std::string_view inChannel, LogLevel inLevel);

    // Formats one line from the stream's text and hands it to the outputs.
    void Write(std::string_view inChannel, LogLevel inLevel, const std::ostringstream& inMessage);

    // Applies a settings text in the UPDATER_LOG form; unknown items are reported on stderr.
    void Configure(const std::string& inSettings);
    // Turns the settings' outputs on; a file that cannot be opened is reported.
    void Apply(const LogSettings& inSettings, std::ostream& ioErrors);

    void SetConsoleOutput(bool inOn) { mConsoleOutput = inOn; }
    void SetColours(bool inOn) { mColours = inOn; }
    void SetCsvFormat(bool inOn) { mCsvFormat = inOn; }
    void SetLineSink(LogLineSink* inSink) { mLineSink = inSink; }
    void SetChannelLevel(const std::string& inChannel, LogLevel inLevel);
    void SetDefaultLevel(LogLevel inLevel) { mDefaultLevel = inLevel; }
    // Appends lines to the file; false when it cannot be opened.
    bool OpenLogFile(const std::string& inPath);

    // A channel's minimum level, once the channel is known.
    std::optional<LogLevel> ChannelLevel(std::string_view inChannel) const;

    std::string FormatText(std::string_view inChannel, LogLevel inLevel, const std::string& inMessage) const;
    std::string FormatCsv(std::string_view inChannel, LogLevel inLevel, const std::string& inMessage) const;

private:
    std::int64_t ElapsedMilliseconds() const;

    // Non-zero when the constructor attached to the console of the starting
    // process; the destructor gives it back. Written once, on the creating thread.
    int mConsoleAllocated = 0;
    LogLineSink* mLineSink = nullptr;
    int mChannelWidth = 11;
    std::map<std::string, int, std::less<>> mChannelLevels;
    bool mConsoleOutput = false;
    bool mColours = true;
    bool mFileOutput = false;
    bool mCsvFormat = false;
    std::ofstream mLogFile;
    std::int64_t mStartTicks;
    mutable std::mutex mMutex;
    // Minimum level given to a channel on first use.
    LogLevel mDefaultLevel = LogLevels::Warning;
    // Serialises writes to the log file, which several threads share.
    std::mutex mFileMutex;
};

// The call pattern of every log statement: the message is only built when wanted.
#define CLOG(inChannel, inLevel, inStreamed)                                  \
    do {                                                                      \
        CLog& clogLogger_ = CSingleton<CLog>::Instance();                     \
        if (clogLogger_.IsEnabled((inChannel), (inLevel))) {                  \
            std::ostringstream clogStream_;                                   \
            clogStream_ << inStreamed;                                        \
            clogLogger_.Write((inChannel), (inLevel), clogStream_);           \
        }                                                                     \
    } while (false)

// Appends a variable's name and value to a log message.
#define CLOG_VAR(inVariable) "\n[LOG] ## " #inVariable " = " << (inVariable)
