#pragma once

#include "platform/KnownFolders.h"
#include "platform/PathLimits.h"

#include <string>

namespace Corvane {

using Platform::KnownFolder;

// Narrow (UTF-8) path of a known folder; false, leaving outPath unchanged, on
// failure (a name without a UTF-8 form, or too long, is reported on stdout).
bool GetKnownFolderPath(KnownFolder inFolder, std::string& outPath);

// Full path of the module that contains this code (the updater's executable).
std::string GetDyLibFullPath();

// The folder that holds the path's last element; empty for a bare name.
// Both separators are accepted; the result uses inSeparator.
std::string GetParentPath(const std::string& inPath, char inSeparator = Platform::kPathSeparator);

// Removes every trailing slash and backslash.
std::string TrimTrailingSeparators(const std::string& inPath);

// The text after the last separator (either kind); the whole text without one.
std::string FileNameOf(const std::string& inPath);

// The URL's text after its last '/', as written: a query or a fragment stays
// part of it and nothing is decoded; the whole text when it has no '/'.
std::string LastUrlSegment(const std::string& inUrl);

// Whether a name taken from outside input names a file inside whatever folder
// it is joined to, on Windows as here: a name Windows can create (so no
// separator, colon, "." or "..", see IsWindowsFileName), without DEL.
bool IsPlainFileName(const std::string& inName);

} // namespace Corvane
