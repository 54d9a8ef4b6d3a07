#pragma once

#include <cstddef>

namespace Corvane::Platform {

// Size of the buffers that receive narrow (UTF-8) paths, terminator included.
#ifdef _WIN32
// The system's MAX_PATH counts 260 UTF-16 units with the terminator; each of
// the 259 others takes at most three UTF-8 bytes.
constexpr std::size_t kMaxPathUnits = 260;
constexpr std::size_t kMaxPathBytes = (kMaxPathUnits - 1) * 3 + 1;
constexpr char kPathSeparator = '\\';
#else
constexpr std::size_t kMaxPathBytes = 4096;
constexpr char kPathSeparator = '/';
#endif

} // namespace Corvane::Platform
