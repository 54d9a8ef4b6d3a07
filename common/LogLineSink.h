#pragma once

#include <string>

// Receives every finished log line, line end included.
class LogLineSink
{
public:
    virtual ~LogLineSink() = default;
    virtual void WriteLine(const std::string& inLine) = 0;
};
