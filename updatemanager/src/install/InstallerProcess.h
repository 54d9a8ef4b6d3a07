#pragma once

#include <boost/filesystem/path.hpp>

namespace Corvane::UpdateManager {

class Installer;

// Runs the installer program and waits for it; true when it exited with code 0.
// Silent runs add "/VERYSILENT" "/NORESTART"; the installer's extra argument
// follows when set, and every run clears it.
bool RunInstaller(Installer& ioInstaller, const boost::filesystem::path& inProgramPath, bool inSilent);

// Runs the uninstaller program the same way, without an extra argument.
bool RunUninstaller(const boost::filesystem::path& inProgramPath, bool inSilent);

} // namespace Corvane::UpdateManager
