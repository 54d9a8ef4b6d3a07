#include "common/Paths.h"

#include "common/Utf8Paths.h"
#include "common/WindowsFileName.h"

#include "platform/ModulePath.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Corvane {

namespace {
bool IsSeparator(char inChar)
{
    return inChar == '/' || inChar == '\\';
}
} // namespace

bool GetKnownFolderPath(KnownFolder inFolder, std::string& outPath)
{
    UseUtf8Paths(); // the folder is joined as a boost path
    std::wstring wide;
    if (!Platform::GetKnownFolder(inFolder, wide) || wide.empty()) {
        return false;
    }
    std::string narrow;
    unsigned long error = 0;
    if (!Platform::WideToNarrow(wide, Platform::kMaxPathBytes, narrow, error)) {
        std::printf("GetLastError after WideCharToMultiByte returned %lu\n", error);
        std::fflush(stdout);
        return false;
    }
    outPath = narrow;
    return true;
}

std::string GetDyLibFullPath()
{
    int error = 0;
    const void* module = Platform::ModuleContaining(reinterpret_cast<const void*>(&GetDyLibFullPath), error);
    if (module == nullptr) {
        std::fprintf(stderr, "GetModuleHandle returned %d\n", error);
    }
    std::string path;
    if (!Platform::ModuleFileName(module, path, error)) {
        std::fprintf(stderr, "GetModuleFileNameA returned %d\n", error);
        return {};
    }
    if (path.size() > 2 && path[1] == ':' && IsSeparator(path[2])) {
        path[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    }
    return path;
}

std::string TrimTrailingSeparators(const std::string& inPath)
{
    std::size_t end = inPath.size();
    while (end > 0 && IsSeparator(inPath[end - 1])) {
        --end;
    }
    return inPath.substr(0, end);
}

std::string GetParentPath(const std::string& inPath, char inSeparator)
{
    std::string path = TrimTrailingSeparators(inPath);
    std::replace_if(path.begin(), path.end(), IsSeparator, inSeparator);
    const std::size_t last = path.rfind(inSeparator);
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

std::string FileNameOf(const std::string& inPath)
{
    const auto last = std::find_if(inPath.rbegin(), inPath.rend(), IsSeparator);
    return std::string(last.base(), inPath.end());
}

std::string LastUrlSegment(const std::string& inUrl)
{
    const std::size_t slash = inUrl.rfind('/');
    return slash == std::string::npos ? inUrl : inUrl.substr(slash + 1);
}

bool IsPlainFileName(const std::string& inName)
{
    return IsWindowsFileName(inName) && inName.find('\x7F') == std::string::npos;
}

} // namespace Corvane
