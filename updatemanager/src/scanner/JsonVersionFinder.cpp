/*
 * Reads a version from a JSON file, with the path handling of the file finder it derives from.
 */
#include "updatemanager/src/scanner/JsonVersionFinder.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/ReadJson.h"
#include "platform/FileSystem.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>

namespace Corvane::UpdateManager {

bool JsonVersionFinder::FindVersion(std::string& ioVersion, bool& outExists)
{
    outExists = Platform::PathExists(mPath);
    // A missing file ends here without a log line; one that exists but cannot be read gets the
    // warning below.
    if (!outExists) {
        return false;
    }
    std::string path = PathText();
    std::replace(path.begin(), path.end(), '\\', '/');
    try {
        boost::property_tree::ptree tree;
        ReadJsonFile(path, tree);
        // A missing member throws a ptree_error as well, so it is handled like bad syntax and
        // ioVersion keeps its value.
        ioVersion = tree.get<std::string>("version");
    } catch (const boost::property_tree::ptree_error& inError) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Warning, "Bad json syntax in file '" << path << "': " << inError.what());
        return false;
    }
    if (ioVersion.empty()) {
        return false;
    }
    CLOG(LogChannels::kUpdateManager, LogLevels::Debug, "JsonVersion: Found version " << ioVersion << " for item " << path);
    return true;
}

} // namespace Corvane::UpdateManager
