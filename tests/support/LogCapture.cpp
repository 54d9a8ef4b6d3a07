#include "tests/support/LogCapture.h"

#include "common/CLog.h"

#include <boost/filesystem/operations.hpp>

namespace TestSupport {

LogCapture::LogCapture()
{
    CSingleton<CLog>::Destroy();
    CLog& log = CSingleton<CLog>::Instance();
    // File output to nowhere keeps the console clean; the sink sees every line.
    log.Configure("file=/dev/null,level=debug");
    log.SetLineSink(this);
}

LogCapture::~LogCapture()
{
    CSingleton<CLog>::Destroy();
}

void LogCapture::WriteLine(const std::string& inLine)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.push_back(inLine);
}

std::vector<std::string> LogCapture::Lines() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLines;
}

bool LogCapture::Contains(const std::string& inText) const
{
    for (const std::string& line : Lines()) {
        if (line.find(inText) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace TestSupport
