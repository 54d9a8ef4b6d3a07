#pragma once

#include "common/LogLineSink.h"

#include <string>
#include <vector>

namespace TestSupport {

// Keeps the log lines handed to it, for a test to read after the logging
// is done. Written by the logging thread; read once it has ended.
class RecordingSink : public LogLineSink
{
public:
    void WriteLine(const std::string& inLine) override { mLines.push_back(inLine); }
    std::vector<std::string> mLines;
};

} // namespace TestSupport
