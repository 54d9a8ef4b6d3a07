#include "platform/Environment.h"

#include "platform/windows/WideText.h"

#include <windows.h>

#include <cwchar>
#include <vector>

namespace Corvane::Platform {

// Names and values are UTF-8, as every narrow text here. The system matches
// names without regard to case itself. A variable that is set but empty is
// told from a missing one by the last error.
bool GetEnvironmentValue(const std::string& inName, std::string& outValue)
{
    if (inName.empty() || inName.find('=') != std::string::npos) {
        return false;
    }
    const std::wstring name = Windows::ToWide(inName, CP_UTF8);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return false;
        }
        if (length < buffer.size()) {
            outValue = Windows::FromWide(std::wstring(buffer.data(), length), CP_UTF8);
            return true;
        }
        buffer.resize(length); // the size asked for includes the terminator
    }
}

// The system finds names without regard to case, so the block is searched.
// Entries that begin with '=' (each drive's current folder) never match.
bool GetEnvironmentValueExactCase(const std::string& inName, std::string& outValue)
{
    if (inName.empty() || inName.find('=') != std::string::npos) {
        return false;
    }
    const std::wstring prefix = Windows::ToWide(inName, CP_UTF8) + L"=";
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr) {
        return false;
    }
    bool found = false;
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        if (std::wcsncmp(entry, prefix.c_str(), prefix.size()) == 0) {
            outValue = Windows::FromWide(entry + prefix.size(), CP_UTF8);
            found = true;
            break;
        }
    }
    FreeEnvironmentStringsW(block);
    return found;
}

} // namespace Corvane::Platform
