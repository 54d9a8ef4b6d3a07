#pragma once

#include <cstdint>
#include <string>

namespace Corvane::Platform {

// A new file that only the current user may open, from the moment it exists:
// on POSIX created with O_CREAT|O_EXCL|O_NOFOLLOW and mode 0600 whatever the
// umask; on Windows created new with a protected DACL that grants the current
// user alone (and makes it the owner). An existing entry at the path, a link
// included, is never opened or changed. Owns its open file; used by one
// thread at a time; movable, not copyable.
class PrivateFile
{
public:
    enum class Creation { Created, Exists, Failed };

    PrivateFile() = default;
    ~PrivateFile();
    PrivateFile(PrivateFile&& ioOther) noexcept;
    PrivateFile& operator=(PrivateFile&& ioOther) noexcept;
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    // Creates the file at inPath (UTF-8), open for writing, into outFile.
    // Failed gives the system's error code (errno or GetLastError) in outError.
    static Creation Create(const std::string& inPath, PrivateFile& outFile, int& outError);

    // Writes all the bytes and flushes them to the disk; false with the
    // system's error code.
    bool Write(const std::string& inBytes, int& outError);

    bool IsOpen() const { return mHandle != kNoHandle; }
    void Close();

private:
    static constexpr std::intptr_t kNoHandle = -1; // also INVALID_HANDLE_VALUE

    std::intptr_t mHandle = kNoHandle; // a descriptor on POSIX, a HANDLE on Windows
};

} // namespace Corvane::Platform
