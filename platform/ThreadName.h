#pragma once

namespace Corvane::Platform {

// Names the calling thread for debuggers, profilers and the system's thread
// lists (`top -H`, /proc). Linux keeps the first 15 bytes. Best effort: a
// system that cannot name threads leaves the name as it was.
void NameCurrentThread(const char* inName);

} // namespace Corvane::Platform
