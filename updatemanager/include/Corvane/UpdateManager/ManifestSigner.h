#pragma once

#include "Corvane/UpdateManager/Ed25519Signer.h"
#include "Corvane/UpdateManager/SignedManifest.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <string>
#include <vector>

namespace Corvane::UpdateManager {

// The manifest as the payload JSON that ParseManifest reads back: "format" 1,
// every member, sizes as numbers, "issued" and "expires" as FormatUtcTime
// writes issuedTime and expiresTime (the text in issued is not read).
// Free function: any thread.
std::string ManifestPayload(const SignedManifest& inManifest);

// An answer entry's "signed" member: the payload in base64 and, for each key
// in order, its key id and its signature of kManifestSigningPrefix followed by
// the payload. Throws SigningKeyError. Free function: any thread.
boost::property_tree::ptree SignedMember(const std::string& inPayload, const std::vector<Ed25519Signer>& inKeys);

} // namespace Corvane::UpdateManager
