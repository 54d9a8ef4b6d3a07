#pragma once

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace TestSupport {

// A fresh folder under the system's temporary folder, removed with its content.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const boost::filesystem::path& Path() const { return mPath; }

private:
    boost::filesystem::path mPath;
};

std::string ReadFile(const boost::filesystem::path& inPath);
void WriteFile(const boost::filesystem::path& inPath, const std::string& inContent);
std::vector<std::string> ReadLines(const boost::filesystem::path& inPath);
// The lines of a file another process writes, once it has at least inCount
// of them (or after half a minute, what there is).
std::vector<std::string> WaitForLines(const boost::filesystem::path& inPath, std::size_t inCount);

// Sets an environment variable for the scope, restoring the old value after.
class ScopedEnvironment
{
public:
    ScopedEnvironment(std::string inName, const char* inValue);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string mName;
    bool mHadValue = false;
    std::string mOldValue;
};

} // namespace TestSupport
