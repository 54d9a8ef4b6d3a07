#include "platform/RegistryStore.h"

#include "platform/TextConversion.h"

#include <algorithm>
#include <vector>

namespace Corvane::Platform {

namespace {

const std::wstring kUnicodeHeader = L"Windows Registry Editor Version 5.00";
const std::wstring kAnsiHeader = L"REGEDIT4";
constexpr unsigned long kStringType = 1; // REG_SZ written as hex(1):

wchar_t Fold(wchar_t inChar)
{
    return (inChar >= L'A' && inChar <= L'Z') ? static_cast<wchar_t>(inChar - L'A' + L'a') : inChar;
}

std::wstring Folded(std::wstring inText)
{
    std::transform(inText.begin(), inText.end(), inText.begin(), Fold);
    return inText;
}

bool IsHexDigit(wchar_t inChar)
{
    return (inChar >= L'0' && inChar <= L'9') || (inChar >= L'a' && inChar <= L'f') ||
           (inChar >= L'A' && inChar <= L'F');
}

bool IsValueBlank(wchar_t inChar)
{
    return inChar == L' ' || inChar == L'\t' || inChar == L'\r';
}

std::wstring Trimmed(const std::wstring& inText)
{
    std::size_t begin = 0;
    std::size_t end = inText.size();
    while (begin < end && IsValueBlank(inText[begin])) ++begin;
    while (end > begin && IsValueBlank(inText[end - 1])) --end;
    return inText.substr(begin, end - begin);
}

bool StartsWith(const std::wstring& inText, const std::wstring& inPrefix)
{
    return inText.compare(0, inPrefix.size(), inPrefix) == 0;
}

// UTF-16LE code units, surrogate pairs joined into one character; stops at
// a NUL unit when inStopAtNul is set.
std::wstring DecodeUtf16(const std::string& inBytes, std::size_t inStart, bool inStopAtNul)
{
    std::wstring text;
    for (std::size_t pos = inStart; pos + 1 < inBytes.size(); pos += 2) {
        const auto unit = static_cast<char32_t>(static_cast<unsigned char>(inBytes[pos]) |
                                                static_cast<unsigned char>(inBytes[pos + 1]) << 8);
        if (unit == 0 && inStopAtNul) break;
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && sizeof(wchar_t) == 4 && pos + 3 < inBytes.size()) {
            const auto next = static_cast<char32_t>(static_cast<unsigned char>(inBytes[pos + 2]) |
                                                    static_cast<unsigned char>(inBytes[pos + 3]) << 8);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                text += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                pos += 2;
                continue;
            }
        }
        text += static_cast<wchar_t>(unit);
    }
    return text;
}

// UTF-16LE after its byte order mark, else UTF-8 (or plain ASCII).
std::wstring DecodeFile(const std::string& inBytes)
{
    if (inBytes.size() >= 2 && inBytes[0] == '\xFF' && inBytes[1] == '\xFE') {
        return DecodeUtf16(inBytes, 2, false);
    }
    if (inBytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        return NarrowToWide(inBytes.substr(3));
    }
    return NarrowToWide(inBytes);
}

std::vector<std::wstring> SplitLines(const std::wstring& inText)
{
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t end = inText.find(L'\n'); end != std::wstring::npos; end = inText.find(L'\n', start)) {
        lines.push_back(inText.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(inText.substr(start));
    return lines;
}

// "hklm\Software\" and "HKEY_LOCAL_MACHINE\software" name the same key.
std::wstring KeyPath(const std::wstring& inKey)
{
    static const std::pair<const wchar_t*, const wchar_t*> kShortRoots[] = {
        {L"hklm", L"hkey_local_machine"}, {L"hkcu", L"hkey_current_user"}, {L"hkcr", L"hkey_classes_root"},
        {L"hku", L"hkey_users"},          {L"hkcc", L"hkey_current_config"}};
    std::wstring path = Folded(inKey);
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    const std::size_t rootEnd = std::min(path.find(L'\\'), path.size());
    for (const auto& [shortName, longName] : kShortRoots) {
        if (path.compare(0, rootEnd, shortName) == 0) {
            return longName + path.substr(rootEnd);
        }
    }
    return path;
}

const wchar_t* RootName(RegistryRoot inRoot)
{
    switch (inRoot) {
    case RegistryRoot::CurrentUser: return L"hkey_current_user";
    case RegistryRoot::LocalMachine: return L"hkey_local_machine";
    case RegistryRoot::ClassesRoot: return L"hkey_classes_root";
    }
    return L"";
}

// A double-quoted text starting at ioPos, in which \\ and \" stand for \ and ".
bool ReadQuoted(const std::wstring& inLine, std::size_t& ioPos, std::wstring& outText)
{
    if (ioPos >= inLine.size() || inLine[ioPos] != L'"') return false;
    outText.clear();
    for (std::size_t pos = ioPos + 1; pos < inLine.size(); ++pos) {
        if (inLine[pos] == L'"') {
            ioPos = pos + 1;
            return true;
        }
        if (inLine[pos] == L'\\' && pos + 1 < inLine.size()) ++pos;
        outText += inLine[pos];
    }
    return false;
}

// "aa,bb,0c" to bytes; false on anything that is not a two-digit hex list.
bool ReadHexBytes(const std::wstring& inList, std::string& outBytes)
{
    std::size_t start = 0;
    while (start < inList.size()) {
        const std::size_t comma = std::min(inList.find(L',', start), inList.size());
        const std::wstring item = Trimmed(inList.substr(start, comma - start));
        if (item.empty() || item.size() > 2 || !std::all_of(item.begin(), item.end(), IsHexDigit)) return false;
        outBytes += static_cast<char>(std::stoul(item, nullptr, 16));
        start = comma + 1;
    }
    return true;
}

// Values written as hex(N): carry their type N; only type 1 is a string.
bool ReadTypedHex(const std::wstring& inData, bool inUnicode, bool& outIsString, std::wstring& outText)
{
    const std::size_t close = inData.find(L"):");
    if (close == std::wstring::npos) return false;
    const std::wstring type = inData.substr(4, close - 4);
    std::string bytes;
    if (type.empty() || type.size() > 8 || !std::all_of(type.begin(), type.end(), IsHexDigit) ||
        !ReadHexBytes(inData.substr(close + 2), bytes)) {
        return false;
    }
    outIsString = std::stoul(type, nullptr, 16) == kStringType;
    if (outIsString) {
        outText = inUnicode ? DecodeUtf16(bytes, 0, true) : NarrowToWide(bytes.substr(0, bytes.find('\0')));
    }
    return true;
}

// Bytes the text takes as UTF-16 with its terminator.
std::size_t Utf16Bytes(const std::wstring& inText)
{
    std::size_t units = inText.size() + 1;
    if constexpr (sizeof(wchar_t) > 2) { // one unit a character: count the pairs
        units += std::count_if(inText.begin(), inText.end(),
                               [](wchar_t inChar) { return (static_cast<char32_t>(inChar) >> 16) != 0; });
    }
    return units * 2;
}

} // namespace

bool RegistryStore::AddExport(const std::string& inFileBytes)
{
    const std::vector<std::wstring> lines = SplitLines(DecodeFile(inFileBytes));
    auto line = std::find_if(lines.begin(), lines.end(), [](const std::wstring& inLine) {
        return !Trimmed(inLine).empty();
    });
    if (line == lines.end()) return false;
    const std::wstring header = Trimmed(*line);
    if (header != kUnicodeHeader && header != kAnsiHeader) return false;
    const bool unicode = header == kUnicodeHeader;

    mCurrentKey = nullptr;
    std::wstring pending;
    for (++line; line != lines.end(); ++line) {
        // A value's hex list goes on to the next line after a trailing backslash.
        pending += Trimmed(*line);
        if (!pending.empty() && pending.back() == L'\\') {
            pending.pop_back();
            continue;
        }
        AddLine(pending, unicode);
        pending.clear();
    }
    AddLine(pending, unicode);
    mCurrentKey = nullptr;
    return true;
}

void RegistryStore::AddLine(const std::wstring& inLine, bool inUnicode)
{
    if (inLine.empty() || inLine[0] == L';') return;
    if (inLine[0] == L'[') {
        AddKeyLine(inLine);
    } else if (inLine[0] == L'"' || inLine[0] == L'@') {
        AddValueLine(inLine, inUnicode);
    }
}

// "[key]" opens a key; "[-key]" removes it with all its sub-keys.
void RegistryStore::AddKeyLine(const std::wstring& inLine)
{
    mCurrentKey = nullptr;
    if (inLine.size() < 3 || inLine.back() != L']') return;
    const std::wstring name = inLine.substr(1, inLine.size() - 2);
    if (name[0] != L'-') {
        mCurrentKey = &mKeys[KeyPath(name)];
        return;
    }
    const std::wstring removed = KeyPath(name.substr(1));
    for (auto it = mKeys.lower_bound(removed); it != mKeys.end() && StartsWith(it->first, removed);) {
        const bool subKey = it->first.size() == removed.size() || it->first[removed.size()] == L'\\';
        it = subKey ? mKeys.erase(it) : std::next(it);
    }
}

// "name"="text", @=dword:..., "name"=hex(2):..., "name"=- and the like.
void RegistryStore::AddValueLine(const std::wstring& inLine, bool inUnicode)
{
    std::size_t pos = 0;
    std::wstring name;
    if (mCurrentKey == nullptr) return;
    if (inLine[0] == L'@') {
        pos = 1;
    } else if (!ReadQuoted(inLine, pos, name)) {
        return;
    }
    const std::size_t equals = inLine.find_first_not_of(L" \t", pos);
    if (equals == std::wstring::npos || inLine[equals] != L'=') return;
    const std::wstring data = Trimmed(inLine.substr(equals + 1));
    const std::wstring foldedData = Folded(data);
    if (data == L"-") {
        mCurrentKey->erase(Folded(name));
        return;
    }
    Value value;
    std::size_t start = 0;
    if (StartsWith(data, L"\"")) {
        if (!ReadQuoted(data, start, value.mText)) return;
        value.mIsString = true;
    } else if (StartsWith(foldedData, L"hex(")) {
        if (!ReadTypedHex(foldedData, inUnicode, value.mIsString, value.mText)) return;
    } else if (!StartsWith(foldedData, L"dword:") && !StartsWith(foldedData, L"hex:")) {
        return;
    }
    (*mCurrentKey)[Folded(name)] = value;
}

bool RegistryStore::FindString(RegistryRoot inRoot, const std::wstring& inSubKey,
                               const std::wstring& inValueName, std::wstring& outText) const
{
    const std::wstring path = KeyPath(inSubKey.empty() ? RootName(inRoot) : RootName(inRoot) + (L"\\" + inSubKey));
    const auto key = mKeys.find(path);
    if (key == mKeys.end()) return false;
    const auto value = key->second.find(Folded(inValueName));
    if (value == key->second.end() || !value->second.mIsString) return false;
    outText = value->second.mText;
    return true;
}

bool RegistryStore::FindString(RegistryRoot inRoot, const std::wstring& inSubKey, const std::wstring& inValueName,
                               std::size_t inMaxBytes, std::wstring& outText) const
{
    std::wstring text;
    if (!FindString(inRoot, inSubKey, inValueName, text) || Utf16Bytes(text) > inMaxBytes) {
        return false;
    }
    outText = text;
    return true;
}

} // namespace Corvane::Platform
