/*
 * Plain data without logic: a new LocalProductInfo describes a product of type "soft" that is not
 * installed and whose uninstaller has not been found.
 */
#pragma once

#include "Corvane/UpdateManager/PropertyTreeValue.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Corvane::UpdateManager {

inline constexpr const char* kNotInstalled = "not_installed";
inline constexpr const char* kUnknownVersion = "unknown";
inline constexpr const char* kDefaultProductType = "soft";
inline constexpr const char* kPlatformWord = "windows";

// What is known on this computer about one product.
struct LocalProductInfo {
    // ProductRecord::Key builds its answer from sku and type on each call, so changing either one
    // here changes the product's key.
    std::string sku;
    std::string type = kDefaultProductType;
    std::string name;
    std::string version = kNotInstalled;
    std::vector<std::string> uninstaller;
    bool uninstallerFound = false;
    std::string uninstaller_min_version;
    std::size_t uninstallerIndex = 0;
    std::string unpackFolder;
    bool get_resources = true;
    bool macARM_patch_needed = false;
    PropertyTreeValue properties;
    std::string prefs_path;
};

} // namespace Corvane::UpdateManager
