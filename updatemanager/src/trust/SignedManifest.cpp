#include "Corvane/UpdateManager/SignedManifest.h"

#include "common/Paths.h"
#include "common/ReadJson.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <charconv>
#include <sstream>
#include <stdexcept>

namespace Corvane::UpdateManager {

namespace {

using Tree = boost::property_tree::ptree;

// A member that is missing or of the wrong kind; its text is the reason.
struct BadMember : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool IsObject(const Tree& inTree)
{
    return !inTree.empty() && inTree.data().empty() && !inTree.front().first.empty();
}

// An array, or an empty array or object (the tree cannot tell these apart).
bool IsArray(const Tree& inTree)
{
    return inTree.data().empty() && (inTree.empty() || inTree.front().first.empty());
}

// A member given once: a second one could be read differently elsewhere.
const Tree& Member(const Tree& inObject, const std::string& inName)
{
    const std::size_t count = inObject.count(inName);
    if (count != 1) {
        throw BadMember((count == 0 ? "no \"" : "more than one \"") + inName + "\"");
    }
    return inObject.find(inName)->second;
}

std::string RequiredText(const Tree& inObject, const std::string& inName)
{
    const Tree& member = Member(inObject, inName);
    if (!member.empty()) {
        throw BadMember("\"" + inName + "\" is not a value");
    }
    return member.data();
}

std::string FileName(const Tree& inObject, const std::string& inName)
{
    std::string name = RequiredText(inObject, inName);
    if (!IsPlainFileName(name)) {
        throw BadMember("\"" + inName + "\" is not a plain file name");
    }
    return name;
}

std::uint64_t Size(const Tree& inObject)
{
    const std::string text = RequiredText(inObject, "size");
    std::uint64_t size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw BadMember("\"size\" is not a byte count");
    }
    return size;
}

std::string Hex(const Tree& inObject, const std::string& inName, std::size_t inDigits)
{
    std::string hex = RequiredText(inObject, inName);
    if (hex.size() != inDigits || hex.find_first_not_of("0123456789abcdef") != std::string::npos) {
        throw BadMember("\"" + inName + "\" is not " + std::to_string(inDigits) + " lower-case hex digits");
    }
    return hex;
}

UtcSeconds Time(const Tree& inObject, const std::string& inName)
{
    UtcSeconds time;
    if (!ParseUtcTime(RequiredText(inObject, inName), time)) {
        throw BadMember("\"" + inName + "\" is not an RFC 3339 UTC time");
    }
    return time;
}

ManifestFile ReadFile(const Tree& inObject, const std::string& inNameMember)
{
    ManifestFile file;
    file.name = FileName(inObject, inNameMember);
    file.size = Size(inObject);
    file.sha256 = Hex(inObject, "sha256", 64);
    file.md5 = Hex(inObject, "md5", 32);
    return file;
}

ManifestComponent ReadManifestComponent(const Tree& inObject)
{
    if (!IsObject(inObject)) {
        throw BadMember("a component is not an object");
    }
    ManifestComponent component;
    component.name = RequiredText(inObject, "name");
    component.kind = RequiredText(inObject, "kind");
    component.hash = RequiredText(inObject, "hash");
    component.version = RequiredText(inObject, "version");
    component.file = ReadFile(inObject, "file");
    return component;
}

std::vector<ManifestComponent> ReadComponents(const Tree& inManifest)
{
    const Tree& list = Member(inManifest, "components");
    if (!IsArray(list)) {
        throw BadMember("\"components\" is not a list");
    }
    std::vector<ManifestComponent> components;
    for (const auto& item : list) {
        components.push_back(ReadManifestComponent(item.second));
    }
    return components;
}

SignedManifest ReadManifest(const Tree& inTree)
{
    SignedManifest manifest;
    manifest.type = RequiredText(inTree, "type");
    manifest.sku = RequiredText(inTree, "sku");
    manifest.product_id = RequiredText(inTree, "product_id");
    manifest.platform = RequiredText(inTree, "platform");
    manifest.version = RequiredText(inTree, "version");
    manifest.issued = RequiredText(inTree, "issued");
    manifest.issuedTime = Time(inTree, "issued");
    manifest.expiresTime = Time(inTree, "expires");
    const Tree& installer = Member(inTree, "installer");
    if (!IsObject(installer)) {
        throw BadMember("\"installer\" is not an object");
    }
    manifest.installer = ReadFile(installer, "name");
    manifest.components = ReadComponents(inTree);
    return manifest;
}

} // namespace

ManifestParse ParseManifest(const std::string& inPayload, SignedManifest& outManifest, std::string& outError)
{
    if (inPayload.size() > kMaxManifestSize) {
        outError = "larger than 1 MiB";
        return ManifestParse::Malformed;
    }
    Tree tree;
    try {
        std::istringstream text(inPayload);
        ReadJson(text, tree);
    } catch (const boost::property_tree::json_parser_error& inError) {
        outError = inError.message();
        return ManifestParse::Malformed;
    }
    try {
        if (!IsObject(tree)) {
            throw BadMember("not an object");
        }
        if (RequiredText(tree, "format") != "1") {
            return ManifestParse::OtherFormat;
        }
        outManifest = ReadManifest(tree);
        return ManifestParse::Read;
    } catch (const BadMember& inError) {
        outError = inError.what();
        return ManifestParse::Malformed;
    }
}

} // namespace Corvane::UpdateManager
