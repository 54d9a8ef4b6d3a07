#pragma once

#include <string>

namespace Corvane::UpdateManager {

// The file version of a Windows executable's version resource as a dotted
// text, most significant first. The two upper numbers keep only their low
// 8 bits (a major of 300 reads as 44); the two lower ones are read in full.
bool ReadFileVersionResource(const std::wstring& inPath, std::string& outVersion);

} // namespace Corvane::UpdateManager
