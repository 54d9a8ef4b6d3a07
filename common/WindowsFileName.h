#pragma once

#include <string>

namespace Corvane {

// Whether Windows can create a file of this name inside a folder: not empty,
// none of < > : " / \ | ? * nor a control character, no trailing dot or space,
// and not a device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9 and the
// superscript COM and LPT forms), with or without an extension, in any case.
// The name must be well-formed UTF-8 (see IsUtf8). A pure function: safe on any thread.
bool IsWindowsFileName(const std::string& inName);

} // namespace Corvane
