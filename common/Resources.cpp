#include "common/Resources.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/Paths.h"

namespace Corvane {

Resources::Resources()
{
    const bool found = GetKnownFolderPath(KnownFolder::ProgramData, mProgramDataPath);
    CLOG(LogChannels::kDescription, LogLevels::Info, "[CONF] ProgramData Path : " << mProgramDataPath);
    if (!found) {
        CLOG(LogChannels::kDescription, LogLevels::Error, "[CONF] ProgramData not found - Path : " << mProgramDataPath);
    }
    mProgramDataPath = TrimTrailingSeparators(mProgramDataPath);

    const std::string path = GetDyLibFullPath();
    CLOG(LogChannels::kDescription, LogLevels::Notice, "[CONF] GetDyLibFullPath filename:" << path);
    if (!path.empty()) {
        mProductName = ProductNameFromModulePath(path);
        CLOG(LogChannels::kDescription, LogLevels::Notice, "[CONF] productname:" << mProductName);
    } else {
        CLOG(LogChannels::kDescription, LogLevels::Notice, "[CONF] DyLibFullPath not found - Path : ");
    }
}

std::string Resources::ProductNameFromModulePath(const std::string& inModulePath)
{
    std::string name = FileNameOf(inModulePath);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    if (name == "Velmor Pad 3") {
        name = "Velmor Pad 4";
    }
    return name;
}

std::string Resources::GetResourcesFolder() const
{
    if (mResourcesFolder.empty()) {
        CLOG(LogChannels::kDescription, LogLevels::Error, "Resources Folder not yet defined");
    }
    return mResourcesFolder;
}

} // namespace Corvane
