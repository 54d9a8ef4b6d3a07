#include "Corvane/UpdateManager/ManifestSigner.h"

#include "Corvane/UpdateManager/Base64.h"
#include "updatemanager/src/trust/SignedEnvelope.h"
#include "Corvane/UpdateManager/UtcTimeFormat.h"

#include <boost/property_tree/json_parser.hpp>

#include <regex>
#include <sstream>

namespace Corvane::UpdateManager {

namespace {

using Tree = boost::property_tree::ptree;

void PutFile(Tree& ioObject, const char* inNameMember, const ManifestFile& inFile)
{
    ioObject.put(inNameMember, inFile.name);
    ioObject.put("size", inFile.size);
    ioObject.put("sha256", inFile.sha256);
    ioObject.put("md5", inFile.md5);
}

Tree ComponentTree(const ManifestComponent& inComponent)
{
    Tree component;
    component.put("name", inComponent.name);
    component.put("kind", inComponent.kind);
    component.put("hash", inComponent.hash);
    component.put("version", inComponent.version);
    PutFile(component, "file", inComponent.file);
    return component;
}

Tree ManifestTree(const SignedManifest& inManifest)
{
    Tree manifest;
    manifest.put("format", 1);
    manifest.put("type", inManifest.type);
    manifest.put("sku", inManifest.sku);
    manifest.put("product_id", inManifest.product_id);
    manifest.put("platform", inManifest.platform);
    manifest.put("version", inManifest.version);
    manifest.put("issued", FormatUtcTime(inManifest.issuedTime));
    manifest.put("expires", FormatUtcTime(inManifest.expiresTime));
    Tree installer;
    PutFile(installer, "name", inManifest.installer);
    manifest.add_child("installer", installer);
    Tree components;
    for (const ManifestComponent& component : inManifest.components) {
        components.push_back({"", ComponentTree(component)});
    }
    manifest.add_child("components", components); // an empty tree writes as ""; fixed below
    return manifest;
}

} // namespace

std::string ManifestPayload(const SignedManifest& inManifest)
{
    std::ostringstream json;
    boost::property_tree::write_json(json, ManifestTree(inManifest), false);
    std::string text = json.str();
    // The tree writes every value as text: sizes and the format become numbers,
    // and no components an empty list.
    static const std::regex kNumber("\"(size|format)\":\"([0-9]+)\"");
    text = std::regex_replace(text, kNumber, "\"$1\":$2");
    static const std::regex kNoComponents("\"components\":\"\"");
    text = std::regex_replace(text, kNoComponents, "\"components\":[]");
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

Tree SignedMember(const std::string& inPayload, const std::vector<Ed25519Signer>& inKeys)
{
    const std::string message = kManifestSigningPrefix + inPayload;
    Tree signatures;
    for (const Ed25519Signer& key : inKeys) {
        Tree signature;
        signature.put("keyid", key.KeyId());
        signature.put("sig", EncodeBase64(key.Sign(message)));
        signatures.push_back({"", signature});
    }
    Tree envelope;
    envelope.put("payload", EncodeBase64(inPayload));
    envelope.add_child("signatures", signatures);
    return envelope;
}

} // namespace Corvane::UpdateManager
