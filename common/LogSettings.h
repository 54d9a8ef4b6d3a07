#pragma once

#include "common/LogLevel.h"

#include <map>
#include <optional>
#include <ostream>
#include <string>

// The logger's outputs as given in UPDATER_LOG: a comma-separated list of
//   console | file=PATH | csv | nocolour | level=LEVEL | CHANNEL=LEVEL
// e.g. "console,level=info,web=debug". Unknown items are reported and ignored.
class LogSettings
{
public:
    static LogSettings Parse(const std::string& inText, std::ostream& ioErrors);

    bool mConsole = false;
    bool mCsv = false;
    bool mColours = true;
    std::string mFilePath;
    std::optional<LogLevel> mDefaultLevel;
    std::map<std::string, LogLevel> mChannelLevels;

private:
    bool ParseItem(const std::string& inItem);
};
