#pragma once

#include <cstdint>
#include <string>

namespace Corvane::UpdateManager {

// One installable part of a product, as the resources server describes it.
struct ResourceComponent {
    std::string name;
    std::string permalink; // download URL of the component file
    std::string checksum;
    std::string sha256; // empty when the server gave none
    std::string hash;
    std::string version;
    std::string kind;
    std::uint64_t size = 0;
};

} // namespace Corvane::UpdateManager
