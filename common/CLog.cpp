#include "common/CLog.h"

#include "common/LogSettings.h"
#include "common/Utf8Paths.h"
#include "platform/Console.h"
#include "platform/ThreadId.h"

#include <boost/filesystem/path.hpp>

#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <iostream>

namespace {

// Wall clock in 100-nanosecond ticks.
std::int64_t SystemTicks()
{
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

const char* ColourPrefix(LogLevel inLevel)
{
    if (inLevel == LogLevels::Warning) return "\033[1;33m";
    if (inLevel == LogLevels::Error) return "\033[1;31m";
    return "";
}

} // namespace

CLog::CLog()
    : mStartTicks(SystemTicks())
{
    std::cout.clear();
    const char* settings = std::getenv("UPDATER_LOG");
    if (settings != nullptr) {
        // Started from a command prompt, lines and setting reports go there.
        mConsoleAllocated = Corvane::Platform::AttachParentConsole() ? 1 : 0;
        Configure(settings);
    }
}

CLog::~CLog()
{
    if (mConsoleAllocated != 0) {
        Corvane::Platform::ReleaseConsole();
    }
}

bool CLog::IsEnabled(std::string_view inChannel, LogLevel inLevel)
{
    if (!mConsoleOutput && !mFileOutput) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mChannelLevels.find(inChannel);
    if (it == mChannelLevels.end()) {
        it = mChannelLevels.emplace(std::string(inChannel), mDefaultLevel).first;
    }
    return inLevel >= it->second;
}

void CLog::SetChannelLevel(const std::string& inChannel, LogLevel inLevel)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mChannelLevels[inChannel] = inLevel;
}

std::optional<LogLevel> CLog::ChannelLevel(std::string_view inChannel) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mChannelLevels.find(inChannel);
    return it == mChannelLevels.end() ? std::nullopt : std::optional<LogLevel>(it->second);
}

bool CLog::OpenLogFile(const std::string& inPath)
{
    std::lock_guard<std::mutex> lock(mFileMutex);
    mLogFile.close();
    mLogFile.clear();
    Corvane::UseUtf8Paths();
    // By the path's own form: the wide name on Windows.
    mLogFile.open(boost::filesystem::path(inPath).c_str(), std::ios::out | std::ios::app | std::ios::binary);
    mFileOutput = mLogFile.is_open();
    return mFileOutput;
}

void CLog::Configure(const std::string& inSettings)
{
    Apply(LogSettings::Parse(inSettings, std::cerr), std::cerr);
}

void CLog::Apply(const LogSettings& inSettings, std::ostream& ioErrors)
{
    SetConsoleOutput(inSettings.mConsole);
    SetCsvFormat(inSettings.mCsv);
    SetColours(inSettings.mColours);
    if (inSettings.mDefaultLevel) {
        SetDefaultLevel(*inSettings.mDefaultLevel);
    }
    for (const auto& [channel, level] : inSettings.mChannelLevels) {
        SetChannelLevel(channel, level);
    }
    if (!inSettings.mFilePath.empty() && !OpenLogFile(inSettings.mFilePath)) {
        ioErrors << "UPDATER_LOG: cannot open log file \"" << inSettings.mFilePath << "\"" << std::endl;
    }
}

std::int64_t CLog::ElapsedMilliseconds() const
{
    return (SystemTicks() - mStartTicks) / 10000;
}

std::string CLog::FormatText(std::string_view inChannel, LogLevel inLevel, const std::string& inMessage) const
{
    std::ostringstream line;
    line << std::left << "| " << std::setw(9) << static_cast<std::int32_t>(ElapsedMilliseconds())
         << " | T" << std::setw(5) << Corvane::Platform::CurrentThreadId()
         << " | " << std::setw(static_cast<unsigned char>(mChannelWidth)) << inChannel
         << " | " << std::setw(7) << LogLevelName(inLevel)
         << " | " << inMessage << '\n';
    return line.str();
}

std::string CLog::FormatCsv(std::string_view inChannel, LogLevel inLevel, const std::string& inMessage) const
{
    std::string quoted;
    for (const char c : inMessage) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    std::ostringstream line;
    line << ElapsedMilliseconds() << ',' << Corvane::Platform::CurrentThreadId() << ','
         << inChannel << ',' << LogLevelName(inLevel) << ",\"" << quoted << "\"\n";
    return line.str();
}

void CLog::Write(std::string_view inChannel, LogLevel inLevel, const std::ostringstream& inMessage)
{
    const std::string line = mCsvFormat ? FormatCsv(inChannel, inLevel, inMessage.str())
                                        : FormatText(inChannel, inLevel, inMessage.str());
    if (mFileOutput) {
        std::lock_guard<std::mutex> lock(mFileMutex);
        mLogFile.write(line.data(), static_cast<std::streamsize>(line.size()));
        mLogFile.flush();
    } else if (mConsoleOutput) {
        const std::string out = mColours ? ColourPrefix(inLevel) + line + "\033[0m" : line;
        std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
        std::cout.flush();
    }
    if (mLineSink != nullptr) {
        mLineSink->WriteLine(line);
    }
}
