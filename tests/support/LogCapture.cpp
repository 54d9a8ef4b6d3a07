#include "tests/support/LogCapture.h"

#include "common/CLog.h"

#include <algorithm>

namespace TestSupport {

namespace {

std::string TrimRight(const std::string& inText)
{
    const std::size_t end = inText.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : inText.substr(0, end + 1);
}

// "| ms | Tid | channel | level | message\n"
LogCapture::Record ParseRecord(const std::string& inLine)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (int i = 0; i < 4 && start != std::string::npos; ++i) {
        const std::size_t end = inLine.find(" | ", start);
        fields.push_back(TrimRight(inLine.substr(start, end - start)));
        start = end == std::string::npos ? end : end + 3;
    }
    if (fields.size() < 4 || start == std::string::npos) {
        return {};
    }
    return {fields[2], fields[3], inLine.substr(start, inLine.size() - start - 1)};
}

} // namespace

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
    CSingleton<CLog>::Instance().SetLineSink(nullptr);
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

std::vector<LogCapture::Record> LogCapture::Records() const
{
    std::vector<Record> records;
    for (const std::string& line : Lines()) {
        records.push_back(ParseRecord(line));
    }
    return records;
}

std::string LogCapture::All() const
{
    std::string all;
    for (const std::string& line : Lines()) {
        all += line;
    }
    return all;
}

bool LogCapture::Contains(const std::string& inText) const
{
    const std::vector<std::string> lines = Lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& inLine) { return inLine.find(inText) != std::string::npos; });
}

std::size_t LogCapture::Count(const std::string& inMessage) const
{
    const std::vector<Record> records = Records();
    return static_cast<std::size_t>(std::count_if(
        records.begin(), records.end(), [&](const Record& inRecord) { return inRecord.message == inMessage; }));
}

std::size_t LogCapture::Count(const std::string& inLevel, const std::string& inMessage) const
{
    const std::vector<Record> records = Records();
    return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [&](const Record& inRecord) {
        return inRecord.level == inLevel && inRecord.message == inMessage;
    }));
}

} // namespace TestSupport
