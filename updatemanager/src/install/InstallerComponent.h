#pragma once

#include "Corvane/UpdateManager/ProductStatus.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace Corvane::UpdateManager {

// One part of a product delivered in parts.
struct InstallerComponent {
    std::string url;
    std::string checksum; // expected MD5, lower-case hex; empty means no check
    std::string sha256; // expected SHA-256, lower-case hex; empty means no check
    boost::filesystem::path path;
    // Own status: unknown, up-to-date, update needed, installer available,
    // install complete or error.
    ProductStatus status = ProductStatus::Unknown;
    std::string installedHash;
    std::string hash; // "unused" and "force" have special meanings
    bool infoFound = false;
    std::string kind;
    std::string name;
    std::string version;
};

} // namespace Corvane::UpdateManager
