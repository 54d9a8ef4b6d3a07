#include "tests/support/TempDir.h"

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = boost::filesystem;

namespace TestSupport {

namespace {

// A null value removes the variable (on Windows so does an empty one).
void SetVariable(const std::string& inName, const char* inValue)
{
#ifdef _WIN32
    _putenv((inName + "=" + (inValue != nullptr ? inValue : "")).c_str());
#else
    if (inValue != nullptr) {
        setenv(inName.c_str(), inValue, 1);
    } else {
        unsetenv(inName.c_str());
    }
#endif
}

} // namespace

TempDir::TempDir()
    : mPath(fs::temp_directory_path() / fs::unique_path("updater-test-%%%%-%%%%-%%%%"))
{
    fs::create_directories(mPath);
}

TempDir::~TempDir()
{
    boost::system::error_code ignored;
    fs::remove_all(mPath, ignored);
}

std::string ReadFile(const fs::path& inPath)
{
    std::ifstream in(inPath.string(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const fs::path& inPath, const std::string& inContent)
{
    std::ofstream out(inPath.string(), std::ios::binary | std::ios::trunc);
    out << inContent;
}

std::vector<std::string> ReadLines(const fs::path& inPath)
{
    std::ifstream in(inPath.string());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> WaitForLines(const fs::path& inPath, std::size_t inCount)
{
    for (int attempt = 0; attempt < 600; ++attempt) {
        const std::vector<std::string> lines = ReadLines(inPath);
        if (lines.size() >= inCount) return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ReadLines(inPath);
}

ScopedEnvironment::ScopedEnvironment(std::string inName, const char* inValue)
    : mName(std::move(inName))
{
    if (const char* old = std::getenv(mName.c_str())) {
        mHadValue = true;
        mOldValue = old;
    }
    SetVariable(mName, inValue);
}

ScopedEnvironment::~ScopedEnvironment()
{
    SetVariable(mName, mHadValue ? mOldValue.c_str() : nullptr);
}

} // namespace TestSupport
