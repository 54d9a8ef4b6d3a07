#pragma once

#include <string>

namespace Corvane::UpdateManager {

// Finds which version of one product is installed here, from one place.
class VersionFinder
{
public:
    virtual ~VersionFinder() = default;

    // True when a version was found and written into ioVersion. outExists
    // is always set: whether the product's file or key is there at all.
    virtual bool FindVersion(std::string& ioVersion, bool& outExists) = 0;
};

} // namespace Corvane::UpdateManager
