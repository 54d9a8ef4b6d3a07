#pragma once

#include "common/CLog.h"

#include "tests/support/TempDir.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ScannerTests {

// Turns the process-wide logger on at debug level for the scanner's
// channels (into /dev/null) and records every line's channel, level and message.
class LogRecorder : public LogLineSink
{
public:
    struct Line {
        std::string channel;
        std::string level;
        std::string message;
    };

    LogRecorder()
    {
        CSingleton<CLog>::Destroy();
        CLog& log = CSingleton<CLog>::Instance();
        log.OpenLogFile("/dev/null");
        log.SetChannelLevel("update_manager", LogLevels::Debug);
        log.SetChannelLevel("external", LogLevels::Debug);
        log.SetLineSink(this);
    }

    ~LogRecorder() override { CSingleton<CLog>::Destroy(); }

    void WriteLine(const std::string& inLine) override
    {
        // "| ms | Tid | channel | level | message\n"
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (int i = 0; i < 4; ++i) {
            const std::size_t end = inLine.find(" | ", start);
            fields.push_back(Trim(inLine.substr(start, end - start)));
            start = end + 3;
        }
        mLines.push_back({fields[2], fields[3], inLine.substr(start, inLine.size() - start - 1)});
    }

    // How many lines of that level carry exactly that message.
    std::size_t Count(const std::string& inLevel, const std::string& inMessage) const
    {
        return std::count_if(mLines.begin(), mLines.end(), [&](const Line& inLine) {
            return inLine.level == inLevel && inLine.message == inMessage;
        });
    }

    std::vector<Line> mLines;

private:
    static std::string Trim(const std::string& inText)
    {
        const std::size_t end = inText.find_last_not_of(' ');
        return end == std::string::npos ? std::string() : inText.substr(0, end + 1);
    }

    TestSupport::ScopedEnvironment mNoSettings{"UPDATER_LOG", nullptr};
};

} // namespace ScannerTests
