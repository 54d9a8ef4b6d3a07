#pragma once

#include "common/CSingleton.h"

#include <string>

namespace Corvane {

// Folders and names derived once from the machine and the running module.
class Resources : public CSingleton<Resources>
{
public:
    Resources();

    const std::string& GetProgramDataPath() const { return mProgramDataPath; }
    const std::string& GetProductName() const { return mProductName; }
    // Logs an error each time it is asked for while empty.
    std::string GetResourcesFolder() const;
    // The updater never sets it; a host of the engine (or a test) may.
    void SetResourcesFolder(const std::string& inFolder) { mResourcesFolder = inFolder; }

    // The product name for a module path: its file name without the last extension.
    static std::string ProductNameFromModulePath(const std::string& inModulePath);

private:
    std::string mProgramDataPath;
    std::string mProductName;
    std::string mResourcesFolder;
};

} // namespace Corvane
