#pragma once

namespace Corvane::UpdateManager {

// Log channels of the scanner and its version finders.
inline constexpr const char* kScannerChannel = "update_manager";
inline constexpr const char* kExternalChannel = "external";

} // namespace Corvane::UpdateManager
