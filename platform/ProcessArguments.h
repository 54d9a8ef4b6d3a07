#pragma once

#include <string>
#include <vector>

namespace Corvane::Platform {

// Keeps main's arguments for ProcessArguments to fall back on where the OS
// does not give the list. Called once at program entry, before any other
// thread starts; only read afterwards.
void RecordMainArguments(int inArgc, const char* const* inArgv);

// The process's own argument list as the OS holds it, program path first,
// each element in UTF-8. Independent of what a framework passed to main;
// the arguments recorded at program entry when the OS list cannot be read.
std::vector<std::string> ProcessArguments();

} // namespace Corvane::Platform
