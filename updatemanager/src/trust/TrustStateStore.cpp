#include "updatemanager/src/trust/TrustStateStore.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/FileStreams.h"
#include "common/Paths.h"
#include "common/ReadJson.h"
#include "common/RetriedFileCalls.h"
#include "Corvane/UpdateManager/UtcTime.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/json_parser.hpp>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace fs = boost::filesystem;

namespace Corvane::UpdateManager {

namespace {

using Tree = boost::property_tree::ptree;

const char* const kIssued = "issued";
const char* const kInstalledVersion = "installed_version";
const char* const kFiles = "files";

std::string Escaped(const std::string& inPart)
{
    std::string name;
    for (const char c : inPart) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '.' || c == '-') {
            name += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", byte);
            name += hex;
        }
    }
    return name;
}

// The floor the file holds; throws when it is not one.
TrustFloor ReadFloor(const fs::path& inFile)
{
    Tree tree;
    ReadJsonFile(inFile.string(), tree);
    TrustFloor floor;
    floor.issued = tree.get<std::string>(kIssued, "");
    floor.installedVersion = tree.get<std::string>(kInstalledVersion, "");
    if (const auto files = tree.get_child_optional(kFiles)) {
        for (const auto& file : *files) {
            floor.files.push_back(file.second.get_value<std::string>());
        }
    }
    UtcSeconds issued;
    if (!floor.issued.empty() && !ParseUtcTime(floor.issued, issued)) {
        throw boost::property_tree::ptree_bad_data("\"issued\" is not an RFC 3339 UTC time", floor.issued);
    }
    return floor;
}

void WriteFloor(const fs::path& inFile, const TrustFloor& inFloor)
{
    Tree tree;
    if (!inFloor.issued.empty()) {
        tree.put(kIssued, inFloor.issued);
    }
    if (!inFloor.installedVersion.empty()) {
        tree.put(kInstalledVersion, inFloor.installedVersion);
    }
    if (!inFloor.files.empty()) {
        Tree files;
        for (const std::string& name : inFloor.files) {
            files.push_back({"", Tree(name)});
        }
        tree.add_child(kFiles, files);
    }
    std::ofstream file = OpenOutputFile(inFile);
    boost::property_tree::write_json(file, tree);
    file.close();
    if (!file) {
        throw std::runtime_error("cannot write " + inFile.string());
    }
}

} // namespace

TrustStateStore::TrustStateStore(fs::path inFolder, Rename inRename)
    : mFolder(std::move(inFolder)), mRename(std::move(inRename))
{
}

void TrustStateStore::PlainRename(const fs::path& inFrom, const fs::path& inTo, boost::system::error_code& outError)
{
    fs::rename(inFrom, inTo, outError);
}

fs::path TrustStateStore::DefaultFolder()
{
    std::string folder;
    if (!GetKnownFolderPath(KnownFolder::LocalAppData, folder)) {
        return {};
    }
    return fs::path(folder) / "Corvane" / "Updater";
}

fs::path TrustStateStore::FileOf(const TrustStateKey& inKey) const
{
    return mFolder / (Escaped(inKey.type) + "_" + Escaped(inKey.sku) + "_" + Escaped(inKey.affinity) + ".json");
}

TrustFloor TrustStateStore::Load(const TrustStateKey& inKey) const
{
    if (mFolder.empty()) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Warning, "No folder for signed-answer state: no floor");
        return {};
    }
    const fs::path file = FileOf(inKey);
    boost::system::error_code error;
    if (!fs::exists(file, error)) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Notice, "No signed-answer state in " << file.string() << ": no floor");
        return {};
    }
    try {
        return ReadFloor(file);
    } catch (const boost::property_tree::ptree_error& inError) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Warning,
             "Unreadable signed-answer state in " << file.string() << ": " << inError.what() << "; no floor");
        return {};
    }
}

bool TrustStateStore::Save(const TrustStateKey& inKey, const TrustFloor& inFloor) const
{
    if (mFolder.empty()) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Cannot write signed-answer state: no folder for it");
        return false;
    }
    const fs::path file = FileOf(inKey);
    const fs::path temporary = mFolder / fs::unique_path(file.filename().string() + ".%%%%%%%%.tmp");
    try {
        fs::create_directories(mFolder);
        WriteFloor(temporary, inFloor);
        const boost::system::error_code error = RetryFileCall(
            LogChannels::kUpdateManager, "rename of " + temporary.string(),
            [&](boost::system::error_code& outError) { mRename(temporary, file, outError); });
        if (error) {
            throw fs::filesystem_error("boost::filesystem::rename", temporary, file, error);
        }
        return true;
    } catch (const std::exception& inError) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error,
             "Cannot write signed-answer state " << file.string() << ": " << inError.what());
        boost::system::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
}

} // namespace Corvane::UpdateManager
