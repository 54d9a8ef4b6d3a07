#pragma once

#include "updatemanager/src/install/HeldInstallerFile.h"
#include "updatemanager/src/install/InstallerStart.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace Corvane::UpdateManager {

class Installer;

// Runs the held installer program with the installer's mStartProgram and
// waits for it (RunStartedProgram), checking the file again before each
// start. Silent runs add "/VERYSILENT" "/NORESTART"; the installer's extra
// argument follows when set, and every run clears it.
ProgramRun RunInstaller(Installer& ioInstaller, HeldInstallerFile& ioProgram, bool inSilent);

// Runs the uninstaller program by its path the same way, without an extra
// argument or a check; true when it exited with code 0. Otherwise
// outFailure says why, with its exit code or the system's start error.
bool RunUninstaller(const boost::filesystem::path& inProgramPath, bool inSilent, const PathStarter& inStart,
                    std::string& outFailure);

} // namespace Corvane::UpdateManager
