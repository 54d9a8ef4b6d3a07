#include "updatemanager/src/trust/SignedEnvelope.h"

#include "Corvane/UpdateManager/Base64.h"
#include "updatemanager/src/trust/Ed25519.h"
#include "Corvane/UpdateManager/SignedManifest.h"

#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace Corvane::UpdateManager {

namespace {

using Tree = boost::property_tree::ptree;

struct Signature {
    std::string keyid;
    std::string bytes;
};

struct Envelope {
    std::string payload;
    std::vector<Signature> signatures;
};

// A string member given once; nothing when missing, repeated or not a value.
std::optional<std::string> OptionalText(const Tree& inObject, const std::string& inName)
{
    if (inObject.count(inName) != 1) {
        return std::nullopt;
    }
    const Tree& member = inObject.find(inName)->second;
    return member.empty() ? std::optional<std::string>(member.data()) : std::nullopt;
}

std::optional<std::string> Base64Member(const Tree& inObject, const std::string& inName)
{
    const std::optional<std::string> text = OptionalText(inObject, inName);
    std::string bytes;
    if (!text || !DecodeBase64Strict(*text, bytes)) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<Signature> ReadSignature(const Tree& inItem)
{
    const std::optional<std::string> keyid = OptionalText(inItem, "keyid");
    const std::optional<std::string> bytes = Base64Member(inItem, "sig");
    if (!keyid || !bytes || bytes->size() != kEd25519SignatureSize) {
        return std::nullopt;
    }
    return Signature{*keyid, *bytes};
}

std::optional<Envelope> ReadEnvelope(const Tree& inSigned)
{
    Envelope envelope;
    const std::optional<std::string> payload = Base64Member(inSigned, "payload");
    if (!payload || payload->size() > kMaxManifestSize || inSigned.count("signatures") != 1) {
        return std::nullopt;
    }
    envelope.payload = *payload;
    const Tree& list = inSigned.find("signatures")->second;
    if (!list.data().empty()) {
        return std::nullopt;
    }
    for (const auto& item : list) {
        const std::optional<Signature> signature = item.first.empty() ? ReadSignature(item.second) : std::nullopt;
        if (!signature) {
            return std::nullopt;
        }
        envelope.signatures.push_back(*signature);
    }
    return envelope;
}

} // namespace

EnvelopeCheck VerifyEnvelope(const Tree& inSigned, const TrustedKeys& inKeys, std::string& outPayload)
{
    const std::optional<Envelope> envelope = ReadEnvelope(inSigned);
    if (!envelope) {
        return EnvelopeCheck::Malformed;
    }
    std::map<std::string, std::string> trusted; // key id -> raw key
    for (const std::string& key : inKeys.rawKeys) {
        trusted.emplace(KeyIdOf(key), key);
    }
    const std::string message = kManifestSigningPrefix + envelope->payload;
    std::set<std::string> verified;
    bool trustedFailed = false;
    for (const Signature& signature : envelope->signatures) {
        const auto key = trusted.find(signature.keyid);
        if (key == trusted.end() || verified.count(signature.keyid) != 0) {
            continue;
        }
        if (VerifyEd25519(key->second, message, signature.bytes)) {
            verified.insert(signature.keyid);
        } else {
            trustedFailed = true;
        }
    }
    if (!verified.empty() && verified.size() >= std::max<std::size_t>(inKeys.threshold, 1)) {
        outPayload = envelope->payload;
        return EnvelopeCheck::Verified;
    }
    return trustedFailed ? EnvelopeCheck::BadSignature : EnvelopeCheck::TooFewSignatures;
}

} // namespace Corvane::UpdateManager
