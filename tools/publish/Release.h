#pragma once

#include <optional>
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
    std::vector<std::string> signKeys; // PEM private key files; the entry is signed by each
    std::optional<std::string> signKeyPassphrase; // for encrypted keys; never printed
    int validDays = 90; // from now to the signed manifest's expiry
    std::vector<std::string> expectedPublicKeys; // base64 raw keys the result must verify under
    bool resign = false; // signs the published version again instead of publishing
};

} // namespace Corvane::Publish
