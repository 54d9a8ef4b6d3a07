#include "platform/HeldFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Corvane::Platform {

// Close-on-exec: only the start of this file hands the descriptor on.
int HeldFile::Open(const std::string& inPath)
{
    Close();
    int descriptor = -1;
    do {
        descriptor = open(inPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        return errno;
    }
    mHandle = descriptor;
    mPath = inPath;
    return 0;
}

std::int64_t HeldFile::ReadAt(std::uint64_t inOffset, char* outBytes, std::size_t inSize) const
{
    if (!IsOpen()) {
        return -1;
    }
    ssize_t read = -1;
    do {
        read = pread(static_cast<int>(mHandle), outBytes, inSize, static_cast<off_t>(inOffset));
    } while (read < 0 && errno == EINTR);
    return read;
}

void HeldFile::Close()
{
    if (IsOpen()) {
        close(static_cast<int>(mHandle));
        mHandle = kNone;
    }
}

} // namespace Corvane::Platform
