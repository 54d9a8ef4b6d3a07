#pragma once

// The names of the log channels, which UPDATER_LOG and the log's readers
// select lines by: one place for all of them.
namespace LogChannels {

inline constexpr const char* kDescription = "description";
inline constexpr const char* kDownload = "download";
inline constexpr const char* kExternal = "external";
inline constexpr const char* kInit = "init";
inline constexpr const char* kInstall = "install";
inline constexpr const char* kUpdateManager = "update_manager";
inline constexpr const char* kWeb = "web";

} // namespace LogChannels
