#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Corvane::Platform {

// A file held open for reading from its check until the start of the program
// in it returns (StartAndWait, ProcessStart.h), so that what is started is
// what was read. On Windows others may only read the file while it is held:
// no writing, renaming or deleting. On POSIX the descriptor keeps the file it
// was opened on when another is renamed over the path, and the start executes
// that descriptor; a write in place is seen by the next read.
// Owned by one thread; moved, never copied.
class HeldFile
{
public:
    HeldFile() = default;
    ~HeldFile();
    HeldFile(HeldFile&& ioOther) noexcept;
    HeldFile& operator=(HeldFile&& ioOther) noexcept;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // Opens the file at inPath (UTF-8), closing any held before: 0, or the
    // system's error code (IsTransientFileError tells a file held elsewhere).
    int Open(const std::string& inPath);
    bool IsOpen() const { return mHandle != kNone; }
    // The path it was opened by.
    const std::string& Path() const { return mPath; }

    // Reads up to inSize bytes from inOffset: how many were read, 0 at the
    // end, -1 on an error.
    std::int64_t ReadAt(std::uint64_t inOffset, char* outBytes, std::size_t inSize) const;

    // The descriptor (POSIX) or HANDLE (Windows), for platform/ only.
    std::intptr_t NativeHandle() const { return mHandle; }

private:
    static constexpr std::intptr_t kNone = -1;
    void Close();

    std::intptr_t mHandle = kNone;
    std::string mPath;
};

} // namespace Corvane::Platform
