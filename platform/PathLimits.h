#pragma once

#include <cstddef>

namespace Corvane::Platform {

// Size of the buffers that receive narrow paths from the system, terminator included.
#ifdef _WIN32
constexpr std::size_t kMaxPathBytes = 260;
constexpr char kPathSeparator = '\\';
#else
constexpr std::size_t kMaxPathBytes = 4096;
constexpr char kPathSeparator = '/';
#endif

} // namespace Corvane::Platform
