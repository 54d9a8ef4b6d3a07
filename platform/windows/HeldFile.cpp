#include "platform/HeldFile.h"

#include "platform/TextConversion.h"

#include <windows.h>

namespace Corvane::Platform {

// Shared for reading only: while it is held the file cannot be written,
// renamed or deleted, and a program start (which reads it) still can.
int HeldFile::Open(const std::string& inPath)
{
    Close();
    const std::wstring path = NarrowToWide(inPath);
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return static_cast<int>(GetLastError());
    }
    mHandle = reinterpret_cast<std::intptr_t>(file);
    mPath = inPath;
    return 0;
}

std::int64_t HeldFile::ReadAt(std::uint64_t inOffset, char* outBytes, std::size_t inSize) const
{
    if (!IsOpen()) {
        return -1;
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(inOffset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(inOffset >> 32);
    const DWORD wanted = inSize > 0x40000000u ? 0x40000000u : static_cast<DWORD>(inSize);
    DWORD read = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(mHandle), outBytes, wanted, &read, &at)) {
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return static_cast<std::int64_t>(read);
}

void HeldFile::Close()
{
    if (IsOpen()) {
        CloseHandle(reinterpret_cast<HANDLE>(mHandle));
        mHandle = kNone;
    }
}

} // namespace Corvane::Platform
