#include "platform/HeldFile.h"

#include <utility>

namespace Corvane::Platform {

HeldFile::~HeldFile()
{
    Close();
}

HeldFile::HeldFile(HeldFile&& ioOther) noexcept
    : mHandle(std::exchange(ioOther.mHandle, kNone)), mPath(std::move(ioOther.mPath))
{}

HeldFile& HeldFile::operator=(HeldFile&& ioOther) noexcept
{
    if (this != &ioOther) {
        Close();
        mHandle = std::exchange(ioOther.mHandle, kNone);
        mPath = std::move(ioOther.mPath);
    }
    return *this;
}

} // namespace Corvane::Platform
