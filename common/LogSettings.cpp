#include "common/LogSettings.h"

#include <sstream>

LogSettings LogSettings::Parse(const std::string& inText, std::ostream& ioErrors)
{
    LogSettings settings;
    std::istringstream items(inText);
    for (std::string item; std::getline(items, item, ',');) {
        if (!item.empty() && !settings.ParseItem(item)) {
            ioErrors << "UPDATER_LOG: ignoring unknown item \"" << item << "\"" << std::endl;
        }
    }
    return settings;
}

bool LogSettings::ParseItem(const std::string& inItem)
{
    if (inItem == "console") {
        mConsole = true;
    } else if (inItem == "csv") {
        mCsv = true;
    } else if (inItem == "nocolour") {
        mColours = false;
    } else {
        const std::size_t equals = inItem.find('=');
        if (equals == std::string::npos || equals == 0) {
            return false;
        }
        const std::string key = inItem.substr(0, equals);
        const std::string value = inItem.substr(equals + 1);
        if (key == "file") {
            mFilePath = value;
            return !value.empty();
        }
        const std::optional<LogLevel> level = LogLevelFromName(value);
        if (!level) {
            return false;
        }
        if (key == "level") {
            mDefaultLevel = level;
        } else {
            mChannelLevels[key] = *level;
        }
    }
    return true;
}
