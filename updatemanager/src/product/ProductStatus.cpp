/*
 * Turns a product status into fixed text by using its number as a table index.
 */
#include "Corvane/UpdateManager/ProductStatus.h"

namespace Corvane::UpdateManager {

const char* ProductStatusName(ProductStatus inStatus)
{
    // The order must follow the enum's values from 0.
    static const char* const kNames[] = {
        "unknown", "up-to-date", "update needed", "waiting for other downloads",
        "download in progress", "download paused", "download interrupted", "download error",
        "installer available", "installer start", "install in progress", "install complete",
        "install error", "uninstaller start", "uninstall in progress", "uninstall complete",
        "error"};
    // Unsigned, so a negative value also fails the upper bound check.
    const auto value = static_cast<std::uint32_t>(inStatus);
    return value < sizeof(kNames) / sizeof(kNames[0]) ? kNames[value] : "<error state unknown>";
}

} // namespace Corvane::UpdateManager
