#pragma once

#include "updatemanager/src/scanner/VersionFinder.h"

#include <memory>
#include <vector>

namespace Corvane::UpdateManager {

// Runs its finders in order until one finds the version. Afterwards the
// version is the one found, "not_installed" when nothing was there at all,
// or what the finders left ("unknown", or an empty JSON "version").
class VersionFinderSet : public VersionFinder
{
public:
    void Add(std::unique_ptr<VersionFinder> inFinder);

    bool FindVersion(std::string& ioVersion, bool& outExists) override;

    const std::vector<std::unique_ptr<VersionFinder>>& Finders() const { return mFinders; }

private:
    std::vector<std::unique_ptr<VersionFinder>> mFinders;
};

} // namespace Corvane::UpdateManager
