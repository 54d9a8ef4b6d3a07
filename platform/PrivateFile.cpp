#include "platform/PrivateFile.h"

#include <utility>

namespace Corvane::Platform {

PrivateFile::~PrivateFile()
{
    Close();
}

PrivateFile::PrivateFile(PrivateFile&& ioOther) noexcept : mHandle(std::exchange(ioOther.mHandle, kNoHandle)) {}

PrivateFile& PrivateFile::operator=(PrivateFile&& ioOther) noexcept
{
    if (this != &ioOther) {
        Close();
        mHandle = std::exchange(ioOther.mHandle, kNoHandle);
    }
    return *this;
}

} // namespace Corvane::Platform
