#pragma once

#include <cstddef>

namespace Corvane::BuildSettings {

// The build settings every program of the build shares, agreed with the
// resources server (CMake cache variables UPDATER_DEFAULT_SERVER_URL and
// UPDATER_AFFINITY_HEADER): where to ask without --server, and the request
// header that carries --affinity.
inline constexpr const char* kDefaultServerUrl = UPDATER_DEFAULT_SERVER_URL;
inline constexpr const char* kAffinityHeader = UPDATER_AFFINITY_HEADER;

// The keys a program trusts (";"-separated base64 of raw Ed25519 keys) and how
// many of them must sign, from its build settings (UPDATER_TRUSTED_KEYS,
// UPDATER_SIGNATURE_THRESHOLD): defined in a small source generated for each
// program (updater_build_settings_source), so that a program's main is
// compiled once for all its builds. Constant; any thread.
extern const char* const kProgramTrustedKeys;
extern const std::size_t kProgramSignatureThreshold;

} // namespace Corvane::BuildSettings
