#pragma once

#include <string>
#include <vector>

namespace Corvane::Publish {

// A component of a release, shipped as a file of its own.
struct ReleaseComponent {
    std::string name;
    std::string kind;
    std::string hash;
    std::string version;
    std::string file;
};

// Everything a release is published from.
struct Release {
    std::string type = "soft";
    std::string sku;
    std::string productId;
    std::string name;
    std::string version;
    std::string installer;
    std::string releaseNotes; // an HTML file, optional
    std::vector<ReleaseComponent> components;
    std::string productPage;
    std::string faqPage;
    std::string buyPage;
    std::string baseUrl; // where the output folder is served from
    std::string outputFolder;
    bool overwrite = false;
};

} // namespace Corvane::Publish
