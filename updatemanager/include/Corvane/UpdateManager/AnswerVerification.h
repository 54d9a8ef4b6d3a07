#pragma once

#include "Corvane/UpdateManager/SignedManifest.h"
#include "Corvane/UpdateManager/TrustFloor.h"
#include "Corvane/UpdateManager/TrustedKeys.h"
#include "Corvane/UpdateManager/UtcTime.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <string>
#include <vector>

namespace Corvane::UpdateManager {

// The product the answer was asked for: its type and the sku it was asked by.
struct AnswerRequest {
    std::string type;
    std::string sku;
};

struct AnswerVerdict {
    bool accepted = false;
    std::string refusal; // when refused: the reason, as the refusal line gives it
    SignedManifest manifest; // when accepted
    // When refused by AnswerTrust: the files the product's last accepted
    // answer named, which no answer vouches for now.
    std::vector<std::string> unvouchedFiles;
};

// Checks one entry of the resources answer ("version", "size", "sha256",
// "checksum", "permalink", "components" and "signed") for a build that trusts
// inKeys, in this order, stopping at the first that fails:
//   "signed" present                             else "unsigned"
//   envelope well formed, strict base64          else "bad signature"
//   threshold of distinct trusted keys verify    else "bad signature" when a trusted
//                                                key's signature failed, "too few trusted signatures"
//   the payload is a manifest                    else "bad signature"
//   format 1, type, sku or product id, platform  else "other product"
//   now <= expires + 24 h                        else "expired"
//   issued >= the floor's                        else "older than the last accepted answer"
//   version >= the floor's installed version V   else "below the installed version V"
//   the entry's fields equal the manifest's      else "FIELD differs from the signed manifest"
// Free function: any thread.
AnswerVerdict VerifyAnswer(const TrustedKeys& inKeys, const AnswerRequest& inRequest, UtcSeconds inNow,
                           const TrustFloor& inFloor, const boost::property_tree::ptree& inEntry);

} // namespace Corvane::UpdateManager
