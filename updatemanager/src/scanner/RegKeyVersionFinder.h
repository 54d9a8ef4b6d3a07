#pragma once

#include "updatemanager/src/scanner/VersionFinder.h"

#include <string>

namespace Corvane::UpdateManager {

// The version resource of a file whose folder a registry value holds.
class RegKeyVersionFinder : public VersionFinder
{
public:
    // inRegistry is the key with its root and the value name last, joined
    // by "\" (or "/"): HKEY_LOCAL_MACHINE\Software\Maker\Product\InstallDir.
    RegKeyVersionFinder(const std::wstring& inRegistry, const std::wstring& inFileName,
                        const std::wstring& inSubFolder);

    bool FindVersion(std::string& ioVersion, bool& outExists) override;

    const std::wstring& KeyText() const { return mKeyText; }
    const std::wstring& ValueName() const { return mValueName; }

private:
    bool ReadFolder(std::wstring& outFolder) const;

    std::wstring mKeyText;
    std::wstring mValueName;
    std::wstring mFileName;
    std::wstring mSubFolder;
};

} // namespace Corvane::UpdateManager
