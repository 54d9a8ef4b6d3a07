#pragma once

#include "platform/Registry.h"

#include <cstddef>
#include <map>
#include <string>

namespace Corvane::Platform {

// Registry keys and values read from registry export files, in the text form
// that begins "Windows Registry Editor Version 5.00" (UTF-16LE with a byte
// order mark, or UTF-8) or "REGEDIT4". Only string values are kept as text;
// every other value type is recorded as present but not a string. Key and
// value names match without regard to (ASCII) case, as in the registry.
class RegistryStore
{
public:
    // Adds the keys and values of one file, later files replacing what
    // earlier ones set. False, adding nothing, when the header is missing.
    bool AddExport(const std::string& inFileBytes);

    // The text of a string value; false when the key or value is missing or
    // the value has another type.
    bool FindString(RegistryRoot inRoot, const std::wstring& inSubKey, const std::wstring& inValueName,
                    std::wstring& outText) const;

    // The same, for a string whose data, terminator included, takes at most
    // inMaxBytes as UTF-16, as the registry stores it.
    bool FindString(RegistryRoot inRoot, const std::wstring& inSubKey, const std::wstring& inValueName,
                    std::size_t inMaxBytes, std::wstring& outText) const;

private:
    struct Value {
        bool mIsString = false;
        std::wstring mText;
    };
    using Values = std::map<std::wstring, Value>;

    void AddLine(const std::wstring& inLine, bool inUnicode);
    void AddKeyLine(const std::wstring& inLine);
    void AddValueLine(const std::wstring& inLine, bool inUnicode);

    // Folded full key path ("hkey_local_machine\software\...") to its values.
    std::map<std::wstring, Values> mKeys;
    Values* mCurrentKey = nullptr;
};

} // namespace Corvane::Platform
