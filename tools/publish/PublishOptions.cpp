#include "tools/publish/PublishOptions.h"

#include "tools/publish/ReleasePublisher.h"

#include <functional>
#include <map>
#include <stdexcept>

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

int ParseValidDays(const std::string& inText)
{
    std::size_t end = 0;
    int days = 0;
    try {
        days = std::stoi(inText, &end);
    } catch (const std::logic_error&) {
        end = 0;
    }
    if (end == 0 || end != inText.size() || days < 1 || days > kMaxValidDays) {
        throw PublishError("--valid-days is a whole number of days from 1 to " + std::to_string(kMaxValidDays) +
                           ", not \"" + inText + "\"");
    }
    return days;
}

} // namespace

const char* PublishUsage()
{
    return "Usage: updater-publish --sku SKU [--product-id ID] [--type TYPE] [--name NAME]\n"
           "         --version VERSION --installer FILE --base-url URL --out FOLDER\n"
           "         [--release-notes FILE.html] [--component NAME,KIND,HASH,VERSION,FILE ...]\n"
           "         [--product-page URL] [--faq-page URL] [--buy-page URL] [--overwrite]\n"
           "         [--sign-key KEY.pem ...] [--valid-days N] [--expect-public-key BASE64 ...]\n"
           "       updater-publish --resign --sku SKU [--type TYPE] --version VERSION --out FOLDER\n"
           "         --sign-key KEY.pem ... [--valid-days N] [--expect-public-key BASE64 ...]\n"
           "       updater-publish --generate-key NEW.pem\n"
           "       updater-publish --print-public-key KEY.pem\n"
           "       updater-publish --help\n"
           "Signing keys are Ed25519 PEM PKCS#8 files; an encrypted one takes its passphrase\n"
           "from UPDATER_SIGN_KEY_PASSPHRASE (which --generate-key also encrypts with).\n"
           "--valid-days (default 90) sets the signed manifest's expiry from now.\n";
}

PublishCommand ParsePublishCommand(const std::vector<std::string>& inArguments)
{
    PublishCommand command;
    for (const std::string& argument : inArguments) {
        if (argument == "--help") {
            command.action = PublishAction::Help;
            return command;
        }
    }
    if (!inArguments.empty() && (inArguments[0] == "--generate-key" || inArguments[0] == "--print-public-key")) {
        if (inArguments.size() != 2) {
            throw PublishError(inArguments[0] + " takes one key file and nothing else");
        }
        command.action = inArguments[0] == "--generate-key" ? PublishAction::GenerateKey : PublishAction::PrintPublicKey;
        command.keyFile = inArguments[1];
        return command;
    }
    command.release = ParsePublishOptions(inArguments);
    return command;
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
        {"--sign-key", [&](const std::string& v) { release.signKeys.push_back(v); }},
        {"--valid-days", [&](const std::string& v) { release.validDays = ParseValidDays(v); }},
        {"--expect-public-key", [&](const std::string& v) { release.expectedPublicKeys.push_back(v); }},
    };
    for (std::size_t i = 0; i < inArguments.size(); ++i) {
        const std::string& option = inArguments[i];
        if (option == "--overwrite" || option == "--resign") {
            (option == "--overwrite" ? release.overwrite : release.resign) = true;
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
    Require(release.outputFolder, "--out");
    if (release.resign) {
        if (release.signKeys.empty()) {
            throw PublishError("--resign needs at least one --sign-key");
        }
        return release;
    }
    Require(release.installer, "--installer");
    Require(release.baseUrl, "--base-url");
    if (!release.expectedPublicKeys.empty() && release.signKeys.empty()) {
        throw PublishError("--expect-public-key needs --sign-key: an unsigned release verifies under no key");
    }
    return release;
}

} // namespace Corvane::Publish
