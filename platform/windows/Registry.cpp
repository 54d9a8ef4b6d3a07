#include "platform/Registry.h"

#include <windows.h>

#include <vector>

namespace Corvane::Platform {

namespace {

HKEY RootKey(RegistryRoot inRoot)
{
    switch (inRoot) {
    case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    }
    return HKEY_CURRENT_USER;
}

// Closes the key it was given when it goes out of scope.
class OpenKey
{
public:
    OpenKey(RegistryRoot inRoot, const std::wstring& inSubKey, RegistryView inView)
    {
        const REGSAM access = KEY_READ | (inView == RegistryView::Registry64 ? KEY_WOW64_64KEY : 0);
        if (RegOpenKeyExW(RootKey(inRoot), inSubKey.c_str(), 0, access, &mKey) != ERROR_SUCCESS) {
            mKey = nullptr;
        }
    }
    ~OpenKey()
    {
        if (mKey != nullptr) RegCloseKey(mKey);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    HKEY Handle() const { return mKey; }

private:
    HKEY mKey = nullptr;
};

// The text up to the first terminator; data stored without one must still
// leave room for it within the limit.
bool TextOfData(const std::vector<BYTE>& inData, DWORD inSize, std::size_t inMaxBytes, std::wstring& outText)
{
    const std::size_t units = inSize / sizeof(wchar_t);
    const auto* begin = reinterpret_cast<const wchar_t*>(inData.data());
    std::size_t length = 0;
    while (length < units && begin[length] != L'\0') ++length;
    if (length == units && (units + 1) * sizeof(wchar_t) > inMaxBytes) {
        return false;
    }
    outText.assign(begin, length);
    return true;
}

} // namespace

// A value larger than the buffer is not read (the system answers that more
// data is waiting); only REG_SZ counts as a string.
bool ReadRegistryString(RegistryRoot inRoot, const std::wstring& inSubKey, const std::wstring& inValueName,
                        RegistryView inView, std::size_t inMaxBytes, std::wstring& outText)
{
    const OpenKey key(inRoot, inSubKey, inView);
    if (key.Handle() == nullptr) {
        return false;
    }
    std::vector<BYTE> data(inMaxBytes + sizeof(wchar_t), 0);
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(inMaxBytes);
    if (RegQueryValueExW(key.Handle(), inValueName.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return false;
    }
    return TextOfData(data, size, inMaxBytes, outText);
}

} // namespace Corvane::Platform
