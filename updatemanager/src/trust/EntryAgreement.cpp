#include "updatemanager/src/trust/EntryAgreement.h"

#include "common/Paths.h"

#include <boost/property_tree/ptree.hpp>

#include <vector>

namespace Corvane::UpdateManager {

namespace {

using Tree = boost::property_tree::ptree;

// The member's text; nothing that a manifest field can equal when it is
// missing or not a value.
std::string ComparableText(const Tree& inObject, const std::string& inName)
{
    const auto member = inObject.get_child_optional(Tree::path_type(inName, '\0'));
    return member && member->empty() ? member->data() : std::string(1, '\0');
}

// A component's version may be left out, as an empty one is.
std::string VersionText(const Tree& inComponent)
{
    return inComponent.count("version") == 0 ? std::string() : ComparableText(inComponent, "version");
}

// The file members shared by the entry and by each of its components.
std::string FileDisagreement(const Tree& inObject, const ManifestFile& inFile)
{
    if (ComparableText(inObject, "size") != std::to_string(inFile.size)) return "size";
    if (ComparableText(inObject, "sha256") != inFile.sha256) return "sha256";
    if (ComparableText(inObject, "checksum") != inFile.md5) return "checksum";
    // The segment as written, as the download's file is named by it: a
    // fragment, a query or an escape would name another file.
    if (LastUrlSegment(ComparableText(inObject, "permalink")) != inFile.name) return "permalink";
    return {};
}

bool ComponentAgrees(const Tree& inComponent, const ManifestComponent& inSigned)
{
    return ComparableText(inComponent, "name") == inSigned.name && ComparableText(inComponent, "kind") == inSigned.kind
           && ComparableText(inComponent, "hash") == inSigned.hash && VersionText(inComponent) == inSigned.version
           && FileDisagreement(inComponent, inSigned.file).empty();
}

bool ComponentsAgree(const Tree& inEntry, const std::vector<ManifestComponent>& inSigned)
{
    const auto list = inEntry.get_child_optional("components");
    const Tree none;
    const Tree& components = list ? *list : none;
    if (components.size() != inSigned.size() || !components.data().empty()) {
        return false;
    }
    auto expected = inSigned.begin();
    for (const auto& item : components) {
        if (!item.first.empty() || !ComponentAgrees(item.second, *expected++)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string FirstDisagreement(const Tree& inEntry, const SignedManifest& inManifest)
{
    if (ComparableText(inEntry, "version") != inManifest.version) {
        return "version";
    }
    const std::string file = FileDisagreement(inEntry, inManifest.installer);
    if (!file.empty()) {
        return file;
    }
    return ComponentsAgree(inEntry, inManifest.components) ? std::string() : "components";
}

} // namespace Corvane::UpdateManager
