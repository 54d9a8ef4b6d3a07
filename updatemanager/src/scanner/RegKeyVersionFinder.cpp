/*
 * Finds a version by going from a registry value to a folder, from there to a file, and on to that
 * file's version resource. The constructor splits the registry text into key and value name; each
 * FindVersion call reads the registry anew, so a changed folder is noticed.
 */
#include "updatemanager/src/scanner/RegKeyVersionFinder.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/TextConversion.h"
#include "updatemanager/src/scanner/FileVersionResource.h"

#include <optional>

namespace Corvane::UpdateManager {

namespace {

// The largest folder text read from the registry, in bytes as stored.
constexpr std::size_t kMaxFolderBytes = 4096;

bool StartsWithIgnoringCase(const std::wstring& inText, const std::wstring& inPrefix)
{
    // Folds ASCII letters only, so the result does not depend on the locale.
    const auto fold = [](wchar_t inChar) { return (inChar >= L'a' && inChar <= L'z') ? inChar - L'a' + L'A' : inChar; };
    if (inText.size() < inPrefix.size()) return false;
    for (std::size_t i = 0; i < inPrefix.size(); ++i) {
        if (fold(inText[i]) != fold(inPrefix[i])) return false;
    }
    return true;
}

// Only the long root names are known; a short form such as HKLM gives nothing.
std::optional<Platform::RegistryRoot> RootOf(const std::wstring& inKeyText)
{
    if (StartsWithIgnoringCase(inKeyText, L"HKEY_CURRENT_USER")) return Platform::RegistryRoot::CurrentUser;
    if (StartsWithIgnoringCase(inKeyText, L"HKEY_LOCAL_MACHINE")) return Platform::RegistryRoot::LocalMachine;
    if (StartsWithIgnoringCase(inKeyText, L"HKEY_CLASSES_ROOT")) return Platform::RegistryRoot::ClassesRoot;
    return std::nullopt;
}

} // namespace

RegKeyVersionFinder::RegKeyVersionFinder(const std::wstring& inRegistry, const std::wstring& inFileName,
                                         const std::wstring& inSubFolder)
    : mKeyText(inRegistry), mValueName(inRegistry), mFileName(inFileName), mSubFolder(inSubFolder)
{
    // Splits at the last separator: HKEY_CURRENT_USER\Software\Maker\Dir gives the value name
    // "Dir" and the rest as key. Without a separator both members keep the whole text.
    const std::size_t separator = inRegistry.find_last_of(L"/\\");
    if (separator != std::wstring::npos) {
        mKeyText = inRegistry.substr(0, separator);
        mValueName = inRegistry.substr(separator + 1);
    }
}

bool RegKeyVersionFinder::FindVersion(std::string& ioVersion, bool& outExists)
{
    // Set first, so a failed registry read also reports that no file exists.
    outExists = false;
    std::wstring folder;
    if (!ReadFolder(folder)) {
        return false;
    }
    // mSubFolder is empty when the scan rule gave only two texts.
    const std::wstring path = Platform::JoinPath(Platform::JoinPath(folder, mSubFolder), mFileName);
    outExists = Platform::PathExists(path);
    if (!outExists || !ReadFileVersionResource(path, ioVersion)) {
        return false;
    }
    CLOG(LogChannels::kUpdateManager, LogLevels::Debug,
         "RegKeyVersion: Found version " << ioVersion << " for item " << Platform::WideToNarrowText(mKeyText) << "/"
                                         << Platform::WideToNarrowText(mValueName));
    return true;
}

// The 64-bit view first, then the default one.
bool RegKeyVersionFinder::ReadFolder(std::wstring& outFolder) const
{
    const std::optional<Platform::RegistryRoot> root = RootOf(mKeyText);
    if (!root) {
        CLOG(LogChannels::kExternal, LogLevels::Error,
             "Reg Key is none of {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT}\n"
             " The registrykey could not be resolved.");
        return false;
    }
    // The root ends at the first backslash: HKEY_LOCAL_MACHINE\Software\Maker leaves
    // "Software\Maker".
    const std::size_t separator = mKeyText.find(L'\\');
    const std::wstring subKey = separator == std::wstring::npos ? mKeyText : mKeyText.substr(separator + 1);
    // The first view that yields a text wins; the other is not tried even when the file then
    // proves missing from that folder.
    for (const auto view : {Platform::RegistryView::Registry64, Platform::RegistryView::Default}) {
        if (Platform::ReadRegistryString(*root, subKey, mValueName, view, kMaxFolderBytes, outFolder)) {
            return true;
        }
    }
    return false;
}

} // namespace Corvane::UpdateManager
