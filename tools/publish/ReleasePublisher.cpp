#include "tools/publish/ReleasePublisher.h"

#include "tools/publish/AnswerFile.h"
#include "tools/publish/EntrySigning.h"
#include "tools/publish/PlainName.h"
#include "tools/publish/ReplacedAnswer.h"

#include "Corvane/UpdateManager/FileChecksum.h"
#include "Corvane/UpdateManager/VersionNumber.h"
#include "Corvane/UpdateManager/UtcTimeFormat.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/json_parser.hpp>

#include <fstream>
#include <sstream>

namespace fs = boost::filesystem;
namespace pt = boost::property_tree;

namespace Corvane::Publish {

namespace {

pt::ptree Link(const std::string& inHref)
{
    pt::ptree link;
    link.put("href", inHref);
    return link;
}

std::string ReadText(const fs::path& inPath)
{
    std::ifstream in(inPath.string(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The installer's or a component's file members.
void PutFile(pt::ptree& ioObject, const std::string& inFile, const std::string& inPermalink)
{
    const UpdateManager::Checksums sums = UpdateManager::ComputeFileChecksums(inFile);
    ioObject.put("size", UpdateManager::FileSizeOrZero(inFile));
    ioObject.put("checksum", sums.md5);
    ioObject.put("sha256", sums.sha256);
    ioObject.put("permalink", inPermalink);
}

} // namespace

ReleasePublisher::ReleasePublisher(Release inRelease, UpdateManager::UtcSeconds inNow)
    : mRelease(std::move(inRelease)), mNow(inNow)
{
    while (!mRelease.baseUrl.empty() && mRelease.baseUrl.back() == '/') {
        mRelease.baseUrl.pop_back();
    }
}

fs::path ReleasePublisher::AnswerPath(const Release& inRelease)
{
    return fs::path(inRelease.outputFolder) / "api" / "resources" / inRelease.type / inRelease.sku / "windows" / "latest";
}

fs::path ReleasePublisher::ReleaseFolder(const Release& inRelease)
{
    return fs::path(inRelease.outputFolder) / "files" / inRelease.sku / inRelease.version;
}

std::string ReleasePublisher::Permalink(const std::string& inFile) const
{
    return mRelease.baseUrl + "/files/" + mRelease.sku + "/" + mRelease.version + "/" +
           fs::path(inFile).filename().string();
}

void ReleasePublisher::CheckFile(const std::string& inWhat, const std::string& inPath) const
{
    if (!fs::is_regular_file(inPath)) {
        throw PublishError(inWhat + " \"" + inPath + "\" is not a file");
    }
    RequirePlain(inWhat + " name", fs::path(inPath).filename().string());
}

void ReleasePublisher::Check() const
{
    RequirePlain("The type", mRelease.type);
    RequirePlain("The sku", mRelease.sku);
    if (!mRelease.productId.empty()) {
        RequirePlain("The product id", mRelease.productId);
    }
    if (UpdateManager::VersionNumber(mRelease.version) == 0 || !IsPlainName(mRelease.version)) {
        throw PublishError("The version \"" + mRelease.version +
                           "\" is not a version: two to four dot-separated numbers up to 65535, such as 1.2.3");
    }
    if (mRelease.baseUrl.empty()) {
        throw PublishError("The base URL, where the output folder will be served, is missing");
    }
    if (mRelease.outputFolder.empty()) {
        throw PublishError("The output folder is missing");
    }
    CheckFile("The installer", mRelease.installer);
    if (!mRelease.releaseNotes.empty() && !fs::is_regular_file(mRelease.releaseNotes)) {
        throw PublishError("The release notes \"" + mRelease.releaseNotes + "\" are not a file");
    }
    for (const ReleaseComponent& component : mRelease.components) {
        CheckFile("The component file", component.file);
        if (component.name.empty() || component.kind.empty() || component.hash.empty()) {
            throw PublishError("The component \"" + component.file + "\" needs a name, a kind and a hash");
        }
    }
    if (mRelease.validDays < 1) {
        throw PublishError("--valid-days must be at least 1");
    }
    if (!mRelease.expectedPublicKeys.empty() && mRelease.signKeys.empty()) {
        throw PublishError("--expect-public-key needs --sign-key: an unsigned release verifies under no key");
    }
    if (fs::exists(ReleaseFolder(mRelease)) && !mRelease.overwrite) {
        throw PublishError("Version " + mRelease.version + " of " + mRelease.sku + " is already published in \"" +
                           ReleaseFolder(mRelease).string() + "\"; give --overwrite to replace it");
    }
}

pt::ptree ReleasePublisher::Components() const
{
    pt::ptree components;
    for (const ReleaseComponent& component : mRelease.components) {
        pt::ptree entry;
        entry.put("name", component.name);
        entry.put("kind", component.kind);
        entry.put("hash", component.hash);
        if (!component.version.empty()) {
            entry.put("version", component.version);
        }
        PutFile(entry, component.file, Permalink(component.file));
        components.push_back({"", entry});
    }
    return components;
}

pt::ptree ReleasePublisher::Entry() const
{
    pt::ptree entry;
    entry.put("product_sku", mRelease.sku);
    if (!mRelease.productId.empty()) {
        entry.put("product_id", mRelease.productId);
    }
    entry.put("name", mRelease.name.empty() ? mRelease.sku : mRelease.name);
    entry.put("version", mRelease.version);
    PutFile(entry, mRelease.installer, Permalink(mRelease.installer));
    // The client needs a product page; without one, the release's own folder serves.
    entry.put("resources_site_link", mRelease.productPage.empty() ? mRelease.baseUrl : mRelease.productPage);
    pt::ptree links;
    const std::pair<const char*, const std::string*> pages[] = {
        {"product_page", &mRelease.productPage}, {"faq_page", &mRelease.faqPage}, {"buy", &mRelease.buyPage}};
    for (const auto& [key, href] : pages) {
        if (!href->empty()) {
            links.add_child(key, Link(*href));
        }
    }
    if (!links.empty()) {
        entry.add_child("links", links);
    }
    if (!mRelease.releaseNotes.empty()) {
        entry.put("release_notes_html", ReadText(mRelease.releaseNotes));
    }
    if (!mRelease.components.empty()) {
        entry.add_child("components", Components());
    }
    return entry;
}

pt::ptree ReleasePublisher::Answer() const
{
    return AnswerOf(Entry());
}

pt::ptree ReleasePublisher::AnswerOf(const pt::ptree& inEntry)
{
    pt::ptree resources;
    resources.push_back({"", inEntry});
    pt::ptree answer;
    answer.add_child("resources", resources);
    return answer;
}

void ReleasePublisher::CopyFiles() const
{
    fs::create_directories(ReleaseFolder(mRelease));
    fs::copy_file(mRelease.installer, ReleaseFolder(mRelease) / fs::path(mRelease.installer).filename(),
                  fs::copy_option::overwrite_if_exists);
    for (const ReleaseComponent& component : mRelease.components) {
        fs::copy_file(component.file, ReleaseFolder(mRelease) / fs::path(component.file).filename(),
                      fs::copy_option::overwrite_if_exists);
    }
}

fs::path ReleasePublisher::Publish()
{
    Check();
    const auto keys = LoadSigningKeys(mRelease);
    const fs::path answer = AnswerPath(mRelease);
    const auto replaced = IssuedOfAnswerFile(answer);
    pt::ptree entry = Entry();
    if (!keys.empty()) {
        RequireNotOlder(mRelease.sku, answer, replaced, mNow);
        mExpiry = UpdateManager::FormatUtcTime(SignEntry(entry, mRelease, keys, mNow).expiresTime);
    }
    const std::string text = AnswerText(AnswerOf(entry));
    CheckExpectedKeys(text, mRelease, mNow, replaced);
    try {
        CopyFiles();
        WriteAnswerFile(answer, text);
        return answer;
    } catch (const fs::filesystem_error& e) {
        throw PublishError(std::string("Cannot write the release: ") + e.what());
    }
}

} // namespace Corvane::Publish
