#pragma once

#include "updatemanager/src/scanner/FileVersionFinder.h"

namespace Corvane::UpdateManager {

// The top-level "version" member of a JSON file.
class JsonVersionFinder : public FileVersionFinder
{
public:
    using FileVersionFinder::FileVersionFinder;

    // An empty "version" is written too, but does not count as found.
    bool FindVersion(std::string& ioVersion, bool& outExists) override;
};

} // namespace Corvane::UpdateManager
