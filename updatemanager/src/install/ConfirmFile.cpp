#include "updatemanager/src/install/ConfirmFile.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/FileStreams.h"
#include "common/ReadJson.h"
#include "common/RetriedFileCalls.h"
#include "Corvane/UpdateManager/FileChecksum.h"
#include "updatemanager/src/install/Installer.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <cstdint>
#include <fstream>

namespace fs = boost::filesystem;
namespace pt = boost::property_tree;

namespace Corvane::UpdateManager {

namespace {


// False when the file cannot be opened, written or flushed (a full disk shows
// at the flush, which the writer reports by throwing).
bool WriteJsonFile(const fs::path& inPath, const pt::ptree& inTree)
{
    std::ofstream out = OpenOutputFile(inPath);
    if (!out.is_open()) {
        return false;
    }
    try {
        pt::write_json(out, inTree, true);
    } catch (const pt::json_parser_error&) {
        return false;
    }
    out.close();
    return !out.fail();
}

} // namespace

fs::path ConfirmPath(const fs::path& inPath)
{
    return fs::path(inPath.native() + fs::path(".confirm").native());
}

std::string OwnExtension(const fs::path& inPath)
{
    const std::string name = inPath.filename().string();
    const std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool WriteConfirmFile(const Installer& inInstaller, const std::string& inChecksum,
                      const std::string& inExtension, const fs::path& inPath)
{
    const fs::path file = inPath.empty() ? inInstaller.mInstallerPath : inPath;
    pt::ptree tree;
    tree.put("size", std::to_string(FileSizeOrZero(file)));
    tree.put("checksum", inChecksum.empty() ? ComputeFileChecksum(file) : inChecksum);
    tree.put("extension", inExtension.empty() ? OwnExtension(file) : inExtension);

    // Written aside and renamed, so that a failed write never leaves a
    // confirm file that claims a complete download.
    const fs::path confirm = ConfirmPath(file);
    const fs::path temporary(confirm.native() + fs::path(".tmp").native());
    boost::system::error_code error;
    if (WriteJsonFile(temporary, tree)) {
        error = RenameFile(LogChannels::kUpdateManager, temporary, confirm);
        if (!error) {
            return true;
        }
    }
    CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Failed to write confirm file " << confirm.string()
                                         << "(" << (error ? error.message() : "cannot write") << ")");
    RemoveFile(LogChannels::kUpdateManager, temporary);
    RemoveFile(LogChannels::kUpdateManager, confirm);
    return false;
}

bool CheckConfirmFile(const fs::path& inFilePath, const fs::path& inConfirmPath)
{
    const std::uint64_t size = FileSizeOrZero(inFilePath);
    std::int64_t stored = 0;
    std::ifstream in = OpenInputFile(inConfirmPath);
    if (!in.is_open()) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error, "Error reading confirm file " << inConfirmPath.string());
    } else {
        try {
            pt::ptree tree;
            ReadJson(in, tree);
            stored = tree.get<std::int64_t>("size", 0);
        } catch (const pt::json_parser_error& inError) {
            CLOG(LogChannels::kUpdateManager, LogLevels::Error,
                 "Error reading confirm file " << inConfirmPath.string() << "(" << inError.what() << ")");
        }
    }
    in.close();
    if (size != 0 && static_cast<std::int64_t>(size) == stored) {
        return true;
    }
    try {
        RemoveFileOrThrow(LogChannels::kUpdateManager, inConfirmPath);
    } catch (const fs::filesystem_error& inError) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error,
             "Failed to remove " << inConfirmPath.string() << "(" << inError.what() << ")");
    }
    return false;
}

std::string GetInstallerExtension(const fs::path& inFilePath)
{
    const std::string own = OwnExtension(inFilePath);
    std::ifstream in = OpenInputFile(ConfirmPath(inFilePath));
    if (!in.is_open()) {
        return own;
    }
    try {
        pt::ptree tree;
        ReadJson(in, tree);
        const std::string extension = tree.get<std::string>("extension", "");
        return extension.empty() ? own : extension;
    } catch (const pt::json_parser_error&) {
        return own;
    }
}

} // namespace Corvane::UpdateManager
