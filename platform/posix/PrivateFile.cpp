#include "platform/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Corvane::Platform {

PrivateFile::Creation PrivateFile::Create(const std::string& inPath, PrivateFile& outFile, int& outError)
{
    const int descriptor =
        ::open(inPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0) {
        outError = errno;
        return outError == EEXIST ? Creation::Exists : Creation::Failed;
    }
    // The umask only takes bits away: one that takes the owner's own would
    // leave a file its owner cannot read.
    if (::fchmod(descriptor, S_IRUSR | S_IWUSR) != 0) {
        outError = errno;
        ::close(descriptor);
        ::unlink(inPath.c_str());
        return Creation::Failed;
    }
    outFile = PrivateFile();
    outFile.mHandle = descriptor;
    return Creation::Created;
}

bool PrivateFile::Write(const std::string& inBytes, int& outError)
{
    const int descriptor = static_cast<int>(mHandle);
    std::size_t done = 0;
    while (done < inBytes.size()) {
        const ssize_t written = ::write(descriptor, inBytes.data() + done, inBytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            outError = written < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    if (::fsync(descriptor) != 0) {
        outError = errno;
        return false;
    }
    return true;
}

void PrivateFile::Close()
{
    if (IsOpen()) {
        ::close(static_cast<int>(mHandle));
        mHandle = kNoHandle;
    }
}

} // namespace Corvane::Platform
