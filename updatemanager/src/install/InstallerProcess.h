#pragma once

#include "updatemanager/src/install/InstallerStart.h"

#include <boost/filesystem/path.hpp>

namespace Corvane::UpdateManager {

class Installer;

// Runs the installer program with the installer's mStartProgram and waits for
// it (RunStartedProgram). Silent runs add "/VERYSILENT" "/NORESTART"; the
// installer's extra argument follows when set, and every run clears it.
ProgramRun RunInstaller(Installer& ioInstaller, const boost::filesystem::path& inProgramPath, bool inSilent);

// Runs the uninstaller program the same way, without an extra argument;
// true when it exited with code 0.
bool RunUninstaller(const boost::filesystem::path& inProgramPath, bool inSilent, const ProgramStarter& inStart);

} // namespace Corvane::UpdateManager
