#include "tools/publish/PublishOptions.h"

#include "tools/publish/ReleasePublisher.h"

#include <functional>
#include <map>

namespace Corvane::Publish {

namespace {

// "NAME,KIND,HASH,VERSION,FILE": the file is what follows the fourth comma.
ReleaseComponent ParseComponent(const std::string& inText)
{
    ReleaseComponent component;
    std::string* const fields[] = {&component.name, &component.kind, &component.hash, &component.version};
    std::size_t start = 0;
    for (std::string* field : fields) {
        const std::size_t comma = inText.find(',', start);
        if (comma == std::string::npos) {
            throw PublishError("A component is NAME,KIND,HASH,VERSION,FILE, not \"" + inText + "\"");
        }
        *field = inText.substr(start, comma - start);
        start = comma + 1;
    }
    component.file = inText.substr(start);
    return component;
}

void Require(const std::string& inValue, const char* inOption)
{
    if (inValue.empty()) {
        throw PublishError(std::string(inOption) + " is required");
    }
}

} // namespace

const char* PublishUsage()
{
    return "Usage: updater-publish --sku SKU [--product-id ID] [--type TYPE] [--name NAME]\n"
           "         --version VERSION --installer FILE --base-url URL --out FOLDER\n"
           "         [--release-notes FILE.html] [--component NAME,KIND,HASH,VERSION,FILE ...]\n"
           "         [--product-page URL] [--faq-page URL] [--buy-page URL] [--overwrite]\n";
}

Release ParsePublishOptions(const std::vector<std::string>& inArguments)
{
    Release release;
    const std::map<std::string, std::function<void(const std::string&)>> valued{
        {"--type", [&](const std::string& v) { release.type = v; }},
        {"--sku", [&](const std::string& v) { release.sku = v; }},
        {"--product-id", [&](const std::string& v) { release.productId = v; }},
        {"--name", [&](const std::string& v) { release.name = v; }},
        {"--version", [&](const std::string& v) { release.version = v; }},
        {"--installer", [&](const std::string& v) { release.installer = v; }},
        {"--release-notes", [&](const std::string& v) { release.releaseNotes = v; }},
        {"--component", [&](const std::string& v) { release.components.push_back(ParseComponent(v)); }},
        {"--product-page", [&](const std::string& v) { release.productPage = v; }},
        {"--faq-page", [&](const std::string& v) { release.faqPage = v; }},
        {"--buy-page", [&](const std::string& v) { release.buyPage = v; }},
        {"--base-url", [&](const std::string& v) { release.baseUrl = v; }},
        {"--out", [&](const std::string& v) { release.outputFolder = v; }},
    };
    for (std::size_t i = 0; i < inArguments.size(); ++i) {
        const std::string& option = inArguments[i];
        if (option == "--overwrite") {
            release.overwrite = true;
            continue;
        }
        const auto handler = valued.find(option);
        if (handler == valued.end()) {
            throw PublishError("Unknown option \"" + option + "\"");
        }
        if (i + 1 >= inArguments.size()) {
            throw PublishError(option + " needs a value");
        }
        handler->second(inArguments[++i]);
    }
    if (release.sku.empty()) {
        release.sku = release.productId; // a product known by its id alone
    }
    Require(release.sku, "--sku (or --product-id)");
    Require(release.version, "--version");
    Require(release.installer, "--installer");
    Require(release.baseUrl, "--base-url");
    Require(release.outputFolder, "--out");
    return release;
}

} // namespace Corvane::Publish
