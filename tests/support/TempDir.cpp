#include "tests/support/TempDir.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = boost::filesystem;

namespace TestSupport {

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

ScopedEnvironment::ScopedEnvironment(std::string inName, const char* inValue)
    : mName(std::move(inName))
{
    if (const char* old = std::getenv(mName.c_str())) {
        mHadValue = true;
        mOldValue = old;
    }
    if (inValue != nullptr) {
        setenv(mName.c_str(), inValue, 1);
    } else {
        unsetenv(mName.c_str());
    }
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (mHadValue) {
        setenv(mName.c_str(), mOldValue.c_str(), 1);
    } else {
        unsetenv(mName.c_str());
    }
}

} // namespace TestSupport
