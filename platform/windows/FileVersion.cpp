#include "platform/FileVersion.h"

#include <windows.h>

#include <vector>

namespace Corvane::Platform {

namespace {

constexpr DWORD kFixedFileInfoSignature = 0xFEEF04BD;

} // namespace

// The system's own reader of version resources. A fixed block without its
// signature is not taken, as our own PE reader does not take it either.
bool ReadFixedFileVersion(const std::wstring& inPath, FixedFileVersion& outVersion)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(inPath.c_str(), &ignored);
    if (size == 0) {
        return false;
    }
    std::vector<BYTE> block(size, 0);
    if (!GetFileVersionInfoW(inPath.c_str(), 0, size, block.data())) {
        return false;
    }
    void* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", &fixed, &length) || fixed == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        return false;
    }
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    if (info->dwSignature != kFixedFileInfoSignature) {
        return false;
    }
    outVersion.mMostSignificant = info->dwFileVersionMS;
    outVersion.mLeastSignificant = info->dwFileVersionLS;
    return true;
}

} // namespace Corvane::Platform
