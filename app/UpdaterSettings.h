#pragma once

namespace Corvane::Updater {

// Build settings (CMake cache variables UPDATER_DEFAULT_SERVER_URL and
// UPDATER_AFFINITY_HEADER), agreed with the resources server.
inline constexpr const char* kDefaultServerUrl = UPDATER_DEFAULT_SERVER_URL;
inline constexpr const char* kAffinityHeader = UPDATER_AFFINITY_HEADER;

} // namespace Corvane::Updater
