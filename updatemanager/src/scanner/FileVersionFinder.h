#pragma once

#include "updatemanager/src/scanner/VersionFinder.h"

#include <string>

namespace Corvane::UpdateManager {

// The version resource of one file.
class FileVersionFinder : public VersionFinder
{
public:
    // Folder placeholders in the path are expanded here.
    explicit FileVersionFinder(const std::string& inPath);

    bool FindVersion(std::string& ioVersion, bool& outExists) override;

    const std::wstring& Path() const { return mPath; }

protected:
    // The path as narrow text, for logs.
    std::string PathText() const;

    std::wstring mPath;
};

} // namespace Corvane::UpdateManager
