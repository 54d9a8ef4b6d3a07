#pragma once

#include "Corvane/UpdateManager/UtcTime.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Corvane::UpdateManager {

// The largest payload read.
inline constexpr std::size_t kMaxManifestSize = 1024 * 1024;

// A file the manifest vouches for. Hex digests are lower-case.
struct ManifestFile {
    std::string name;
    std::uint64_t size = 0;
    std::string sha256;
    std::string md5;
};

struct ManifestComponent {
    std::string name;
    std::string kind;
    std::string hash;
    std::string version;
    ManifestFile file; // "file", "size", "sha256" and "md5" of the component
};

// A signed release manifest, as read from the payload. Plain data.
struct SignedManifest {
    std::string type;
    std::string sku;
    std::string product_id;
    std::string platform;
    std::string version;
    std::string issued; // as written, RFC 3339
    UtcSeconds issuedTime;
    UtcSeconds expiresTime;
    ManifestFile installer;
    std::vector<ManifestComponent> components;
};

enum class ManifestParse { Read, OtherFormat, Malformed };

// Reads the payload: UTF-8 JSON of at most kMaxManifestSize bytes, an object
// with "format" 1 and every member listed above (others are ignored; file
// names are plain names, digests lower-case hex of their size, sizes decimal,
// times as ParseUtcTime reads them). OtherFormat when "format" is not 1;
// Malformed, with a short reason in outError, for anything else wrong.
// Free function: any thread.
ManifestParse ParseManifest(const std::string& inPayload, SignedManifest& outManifest, std::string& outError);

} // namespace Corvane::UpdateManager
