#pragma once

#include <string>

namespace Corvane::Platform {

// The folders the system asks the OS for: on Windows its known folders, on
// POSIX (see README, "Folders"):
//   Profile          $HOME, else the user's home from the password database
//   Downloads        XDG_DOWNLOAD_DIR (environment, then user-dirs.dirs), else Profile/Downloads
//   ProgramData      $ProgramData, else /var/lib
//   ProgramFilesX64  $ProgramW6432, else /opt
//   ProgramFilesX86  $ProgramFiles(x86), else /opt
//   LocalAppData     $XDG_STATE_HOME if absolute, else Profile/.local/state
//                    (on Windows the user's local application data)
enum class KnownFolder { Profile, Downloads, ProgramData, ProgramFilesX64, ProgramFilesX86, LocalAppData };

// Returns false, leaving outPath unchanged, when the folder cannot be named.
bool GetKnownFolder(KnownFolder inFolder, std::wstring& outPath);

} // namespace Corvane::Platform
