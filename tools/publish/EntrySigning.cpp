#include "tools/publish/EntrySigning.h"

#include "tools/publish/ReleasePublisher.h"

#include "common/ReadJson.h"
#include "Corvane/UpdateManager/LocalProductInfo.h"
#include "Corvane/UpdateManager/AnswerVerification.h"
#include "Corvane/UpdateManager/ManifestSigner.h"
#include "Corvane/UpdateManager/TrustedKeys.h"
#include "Corvane/UpdateManager/UtcTimeFormat.h"

#include <boost/property_tree/ptree.hpp>

#include <sstream>

namespace pt = boost::property_tree;
using namespace Corvane::UpdateManager;

namespace Corvane::Publish {

namespace {

std::string LastSegment(const std::string& inUrl)
{
    return inUrl.substr(inUrl.rfind('/') + 1);
}

ManifestFile FileOf(const pt::ptree& inObject)
{
    ManifestFile file;
    file.name = LastSegment(inObject.get<std::string>("permalink", ""));
    file.size = inObject.get<std::uint64_t>("size", 0);
    file.sha256 = inObject.get<std::string>("sha256", "");
    file.md5 = inObject.get<std::string>("checksum", "");
    return file;
}

ManifestComponent ComponentOf(const pt::ptree& inComponent)
{
    ManifestComponent component;
    component.name = inComponent.get<std::string>("name", "");
    component.kind = inComponent.get<std::string>("kind", "");
    component.hash = inComponent.get<std::string>("hash", "");
    component.version = inComponent.get<std::string>("version", "");
    component.file = FileOf(inComponent);
    return component;
}

} // namespace

std::vector<Ed25519Signer> LoadSigningKeys(const Release& inRelease)
{
    std::vector<Ed25519Signer> keys;
    for (const std::string& file : inRelease.signKeys) {
        try {
            keys.push_back(Ed25519Signer::FromPemFile(file, inRelease.signKeyPassphrase));
        } catch (const SigningKeyError& e) {
            throw PublishError(std::string("Cannot read the signing key ") + e.what());
        }
    }
    return keys;
}

SignedManifest ManifestOfEntry(const pt::ptree& inEntry, const Release& inRelease, UtcSeconds inIssued)
{
    SignedManifest manifest;
    manifest.type = inRelease.type;
    manifest.sku = inRelease.sku;
    manifest.product_id = inRelease.productId;
    manifest.platform = kPlatformWord;
    manifest.version = inEntry.get<std::string>("version", "");
    manifest.issuedTime = inIssued;
    manifest.expiresTime = inIssued + std::chrono::hours(24) * inRelease.validDays;
    manifest.installer = FileOf(inEntry);
    if (const auto components = inEntry.get_child_optional("components")) {
        for (const auto& item : *components) {
            manifest.components.push_back(ComponentOf(item.second));
        }
    }
    return manifest;
}

SignedManifest SignEntry(pt::ptree& ioEntry, const Release& inRelease, const std::vector<Ed25519Signer>& inKeys,
                         UtcSeconds inNow)
{
    const SignedManifest manifest = ManifestOfEntry(ioEntry, inRelease, inNow);
    const std::string payload = ManifestPayload(manifest);
    if (payload.size() > kMaxManifestSize) {
        throw PublishError("The signed manifest would be larger than 1 MiB; publish fewer components");
    }
    try {
        ioEntry.erase("signed");
        ioEntry.add_child("signed", SignedMember(payload, inKeys));
    } catch (const SigningKeyError& e) {
        throw PublishError(std::string("Cannot sign: ") + e.what());
    }
    return manifest;
}

void CheckExpectedKeys(const std::string& inAnswerText, const Release& inRelease, UtcSeconds inNow,
                       std::optional<UtcSeconds> inReplacedIssued)
{
    TrustFloor floor;
    if (inReplacedIssued) {
        floor.issued = FormatUtcTime(*inReplacedIssued);
    }
    pt::ptree answer;
    std::istringstream text(inAnswerText);
    ReadJson(text, answer);
    const pt::ptree& entry = answer.get_child("resources").front().second;
    for (const std::string& expected : inRelease.expectedPublicKeys) {
        TrustedKeys keys;
        if (!ParseTrustedKeys(expected, keys.rawKeys) || keys.rawKeys.size() != 1) {
            throw PublishError("The expected public key \"" + expected +
                               "\" is not the base64 of a raw 32-byte Ed25519 key");
        }
        const AnswerVerdict verdict = VerifyAnswer(keys, {inRelease.type, inRelease.sku}, inNow, floor, entry);
        if (!verdict.accepted) {
            throw PublishError("The release would not verify under the expected public key " + expected + " (" +
                               verdict.refusal + "); nothing was written");
        }
    }
}

} // namespace Corvane::Publish
