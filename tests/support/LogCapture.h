#pragma once

#include "common/LogLineSink.h"
#include "tests/support/TempDir.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace TestSupport {

// Turns the process logger on at debug level for the scope and collects its
// lines; the logger is recreated afterwards with its settings off.
class LogCapture : public LogLineSink
{
public:
    // One text line taken apart.
    struct Record {
        std::string channel;
        std::string level;
        std::string message;
    };

    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void WriteLine(const std::string& inLine) override;

    std::vector<std::string> Lines() const;
    std::vector<Record> Records() const;
    std::string All() const;

    // Whether any line contains the text.
    bool Contains(const std::string& inText) const;
    // How many lines carry exactly this message (at any level, or at inLevel).
    std::size_t Count(const std::string& inMessage) const;
    std::size_t Count(const std::string& inLevel, const std::string& inMessage) const;
    bool Has(const std::string& inMessage) const { return Count(inMessage) > 0; }

private:
    ScopedEnvironment mNoSettings{"UPDATER_LOG", nullptr};
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
};

} // namespace TestSupport
