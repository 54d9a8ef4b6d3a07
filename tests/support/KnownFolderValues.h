#pragma once

#include "tests/support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// The known folders the code under test is given, narrow. On POSIX the
// backend's stand-ins, set through the environment for the object's life
// (/home/u, /data, /pf64, /pf86); on Windows the folders of the running
// system, which the environment does not change.
class KnownFolderValues
{
public:
    KnownFolderValues();
    KnownFolderValues(const KnownFolderValues&) = delete;
    KnownFolderValues& operator=(const KnownFolderValues&) = delete;

    std::string profile;
    std::string programData;
    std::string programFiles64;
    std::string programFiles86;

private:
    std::vector<std::unique_ptr<ScopedEnvironment>> mStandIns;
};

} // namespace TestSupport
