#include "Corvane/UpdateManager/AnswerVerification.h"

#include "Corvane/UpdateManager/LocalProductInfo.h"
#include "Corvane/UpdateManager/VersionNumber.h"
#include "updatemanager/src/trust/EntryAgreement.h"
#include "updatemanager/src/trust/SignedEnvelope.h"

#include <boost/property_tree/ptree.hpp>

namespace Corvane::UpdateManager {

namespace {

// A clock that runs ahead does not refuse an answer that has only just expired.
constexpr std::chrono::hours kExpiryGrace(24);

AnswerVerdict Refused(const std::string& inReason)
{
    AnswerVerdict verdict;
    verdict.refusal = inReason;
    return verdict;
}

const char* EnvelopeRefusal(EnvelopeCheck inCheck)
{
    return inCheck == EnvelopeCheck::TooFewSignatures ? "too few trusted signatures" : "bad signature";
}

bool IsForTheRequest(const SignedManifest& inManifest, const AnswerRequest& inRequest)
{
    return inManifest.type == inRequest.type
           && (inManifest.sku == inRequest.sku || inManifest.product_id == inRequest.sku)
           && inManifest.platform == kPlatformWord;
}

bool IsOlderThanTheFloor(const SignedManifest& inManifest, const TrustFloor& inFloor)
{
    UtcSeconds floor;
    return !inFloor.issued.empty() && ParseUtcTime(inFloor.issued, floor) && inManifest.issuedTime < floor;
}

bool IsBelowTheInstalledVersion(const SignedManifest& inManifest, const TrustFloor& inFloor)
{
    return !inFloor.installedVersion.empty()
           && VersionNumber(inManifest.version) < VersionNumber(inFloor.installedVersion);
}

// The checks that follow a verified payload, in their order.
AnswerVerdict CheckManifest(const std::string& inPayload, const AnswerRequest& inRequest, UtcSeconds inNow,
                            const TrustFloor& inFloor, const boost::property_tree::ptree& inEntry)
{
    AnswerVerdict verdict;
    std::string error;
    const ManifestParse parse = ParseManifest(inPayload, verdict.manifest, error);
    if (parse == ManifestParse::Malformed) {
        return Refused("bad signature");
    }
    if (parse == ManifestParse::OtherFormat || !IsForTheRequest(verdict.manifest, inRequest)) {
        return Refused("other product");
    }
    if (inNow > verdict.manifest.expiresTime + kExpiryGrace) {
        return Refused("expired");
    }
    if (IsOlderThanTheFloor(verdict.manifest, inFloor)) {
        return Refused("older than the last accepted answer");
    }
    if (IsBelowTheInstalledVersion(verdict.manifest, inFloor)) {
        return Refused("below the installed version " + inFloor.installedVersion);
    }
    const std::string field = FirstDisagreement(inEntry, verdict.manifest);
    if (!field.empty()) {
        return Refused(field + " differs from the signed manifest");
    }
    verdict.accepted = true;
    return verdict;
}

} // namespace

AnswerVerdict VerifyAnswer(const TrustedKeys& inKeys, const AnswerRequest& inRequest, UtcSeconds inNow,
                           const TrustFloor& inFloor, const boost::property_tree::ptree& inEntry)
{
    const auto envelope = inEntry.get_child_optional("signed");
    if (!envelope) {
        return Refused("unsigned");
    }
    std::string payload;
    const EnvelopeCheck check = VerifyEnvelope(*envelope, inKeys, payload);
    if (check != EnvelopeCheck::Verified) {
        return Refused(EnvelopeRefusal(check));
    }
    return CheckManifest(payload, inRequest, inNow, inFloor, inEntry);
}

} // namespace Corvane::UpdateManager
