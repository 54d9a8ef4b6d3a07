#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace Corvane::UpdateManager {

class Installer;

// The confirm file beside a download: the file's path with ".confirm" appended.
boost::filesystem::path ConfirmPath(const boost::filesystem::path& inPath);

// The part of the file name from the last "." on; empty when there is none.
std::string OwnExtension(const boost::filesystem::path& inPath);

// Writes the confirm file of inPath (the installer's file when empty). The
// checksum and extension default to the file's own. Returns false, leaving no
// confirm file behind, when it cannot be written.
bool WriteConfirmFile(const Installer& inInstaller, const std::string& inChecksum,
                      const std::string& inExtension, const boost::filesystem::path& inPath);

// True when the confirm file records the file's non-zero size; otherwise the
// confirm file is removed.
bool CheckConfirmFile(const boost::filesystem::path& inFilePath, const boost::filesystem::path& inConfirmPath);

// The extension the file is installed by: the confirm file's, else its own.
std::string GetInstallerExtension(const boost::filesystem::path& inFilePath);

} // namespace Corvane::UpdateManager
