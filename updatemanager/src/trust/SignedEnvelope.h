#pragma once

#include "Corvane/UpdateManager/TrustedKeys.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <string>

namespace Corvane::UpdateManager {

// What is signed: this text, then the payload bytes.
inline constexpr const char* kManifestSigningPrefix = "updater-manifest-v1\n";

enum class EnvelopeCheck {
    Verified, // at least the threshold of distinct trusted keys verify
    Malformed, // not {"payload": base64, "signatures": [{"keyid", "sig"}]} with strict base64, 64-byte sigs
    BadSignature, // too few verify, and a signature by a trusted key failed
    TooFewSignatures, // too few verify, and none by a trusted key failed
};

// Checks an answer entry's "signed" member against the trusted keys:
// signatures by unknown key ids are ignored, a key that signs more than once
// counts once. On Verified, outPayload holds the decoded payload; it is
// unchanged otherwise. A payload larger than kMaxManifestSize is Malformed
// (not verified). Free function: any thread.
EnvelopeCheck VerifyEnvelope(const boost::property_tree::ptree& inSigned, const TrustedKeys& inKeys,
                             std::string& outPayload);

} // namespace Corvane::UpdateManager
