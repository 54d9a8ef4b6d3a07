#include "tools/publish/ReleasePublisher.h"

#include "updatemanager/src/download/FileChecksum.h"
#include "updatemanager/src/product/VersionNumber.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/json_parser.hpp>

#include <fstream>
#include <regex>
#include <sstream>

namespace fs = boost::filesystem;
namespace pt = boost::property_tree;

namespace Corvane::Publish {

namespace {

// Names that become path segments of the tree and of URLs: the resources
// client sends them as they are, so they must need no escaping.
bool IsPlainName(const std::string& inName)
{
    static const std::regex kPlain("[A-Za-z0-9_~+-][A-Za-z0-9._~+-]*");
    return std::regex_match(inName, kPlain) && inName != "." && inName != "..";
}

void RequirePlain(const std::string& inWhat, const std::string& inName)
{
    if (!IsPlainName(inName)) {
        throw PublishError(inWhat + " \"" + inName +
                           "\" must be made of letters, digits and . _ ~ + - only, so that it needs no escaping in a URL");
    }
}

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

} // namespace

ReleasePublisher::ReleasePublisher(Release inRelease)
    : mRelease(std::move(inRelease))
{
    while (!mRelease.baseUrl.empty() && mRelease.baseUrl.back() == '/') {
        mRelease.baseUrl.pop_back();
    }
}

fs::path ReleasePublisher::AnswerPath(const Release& inRelease)
{
    return fs::path(inRelease.outputFolder) / "api" / "resources" / inRelease.type / inRelease.sku / "windows" / "latest";
}

fs::path ReleasePublisher::ReleaseFolder() const
{
    return fs::path(mRelease.outputFolder) / "files" / mRelease.sku / mRelease.version;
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
    if (fs::exists(ReleaseFolder()) && !mRelease.overwrite) {
        throw PublishError("Version " + mRelease.version + " of " + mRelease.sku + " is already published in \"" +
                           ReleaseFolder().string() + "\"; give --overwrite to replace it");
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
        entry.put("size", UpdateManager::FileSizeOrZero(component.file));
        entry.put("checksum", UpdateManager::ComputeFileChecksum(component.file));
        entry.put("permalink", Permalink(component.file));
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
    entry.put("permalink", Permalink(mRelease.installer));
    entry.put("size", UpdateManager::FileSizeOrZero(mRelease.installer));
    entry.put("checksum", UpdateManager::ComputeFileChecksum(mRelease.installer));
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
    pt::ptree resources;
    resources.push_back({"", Entry()});
    pt::ptree answer;
    answer.add_child("resources", resources);
    return answer;
}

void ReleasePublisher::CopyFiles() const
{
    fs::create_directories(ReleaseFolder());
    fs::copy_file(mRelease.installer, ReleaseFolder() / fs::path(mRelease.installer).filename(),
                  fs::copy_option::overwrite_if_exists);
    for (const ReleaseComponent& component : mRelease.components) {
        fs::copy_file(component.file, ReleaseFolder() / fs::path(component.file).filename(),
                      fs::copy_option::overwrite_if_exists);
    }
}

void ReleasePublisher::WriteJson(const fs::path& inPath, const pt::ptree& inTree)
{
    std::ostringstream json;
    pt::write_json(json, inTree);
    // The tree writes every value as text; sizes are numbers in the answer.
    static const std::regex kSize("\"size\": \"([0-9]+)\"");
    const std::string text = std::regex_replace(json.str(), kSize, "\"size\": $1");
    fs::create_directories(inPath.parent_path());
    const fs::path temporary = inPath.string() + ".tmp";
    std::ofstream(temporary.string(), std::ios::binary | std::ios::trunc) << text;
    fs::rename(temporary, inPath); // the answer changes in one step for a live server
}

fs::path ReleasePublisher::Publish()
{
    Check();
    try {
        CopyFiles();
        const fs::path answer = AnswerPath(mRelease);
        WriteJson(answer, Answer());
        return answer;
    } catch (const fs::filesystem_error& e) {
        throw PublishError(std::string("Cannot write the release: ") + e.what());
    }
}

} // namespace Corvane::Publish
