#pragma once

#include <string>

namespace Corvane::Platform {

// The module (executable or shared library) that contains inAddress. Returns
// nullptr, with a system error code, when it cannot be found; a null module
// stands for the executable.
const void* ModuleContaining(const void* inAddress, int& outError);

// The full path of a module's file; false, with a system error code, on failure.
bool ModuleFileName(const void* inModule, std::string& outPath, int& outError);

} // namespace Corvane::Platform
