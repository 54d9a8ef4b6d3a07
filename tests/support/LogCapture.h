#pragma once

#include "common/LogLineSink.h"

#include <mutex>
#include <string>
#include <vector>

namespace TestSupport {

// Turns the process logger on at debug level for the scope and collects its
// lines; the logger is recreated afterwards with its settings off.
class LogCapture : public LogLineSink
{
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void WriteLine(const std::string& inLine) override;

    std::vector<std::string> Lines() const;
    // Whether any line contains the text.
    bool Contains(const std::string& inText) const;

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
};

} // namespace TestSupport
