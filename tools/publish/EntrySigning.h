#pragma once

#include "tools/publish/Release.h"

#include "Corvane/UpdateManager/Ed25519Signer.h"
#include "Corvane/UpdateManager/SignedManifest.h"
#include "Corvane/UpdateManager/UtcTime.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace Corvane::Publish {

// Signing an answer entry as published. Free functions without state: any thread.

// The release's signing keys, read with its passphrase. Throws PublishError
// naming the file, never the passphrase.
std::vector<UpdateManager::Ed25519Signer> LoadSigningKeys(const Release& inRelease);

// The manifest of what the entry publishes for the release's product: the
// installer named by the last segment of its permalink, with the entry's
// size, "sha256" and "checksum" (MD5), the components one to one and in
// order; issued at inIssued, expiring the release's valid days later.
UpdateManager::SignedManifest ManifestOfEntry(const boost::property_tree::ptree& inEntry, const Release& inRelease,
                                              UpdateManager::UtcSeconds inIssued);

// Puts "signed" in the entry, in place of any before, with one signature by
// each key of the manifest of the entry; returns that manifest. Throws PublishError.
UpdateManager::SignedManifest SignEntry(boost::property_tree::ptree& ioEntry, const Release& inRelease,
                                        const std::vector<UpdateManager::Ed25519Signer>& inKeys,
                                        UpdateManager::UtcSeconds inNow);

// Throws PublishError unless the answer's entry, read back from its text, is
// accepted by the updater's check under each of the release's expected
// public keys on its own, at inNow, by a user who holds the answer it
// replaces (issued at inReplacedIssued, when that is known).
void CheckExpectedKeys(const std::string& inAnswerText, const Release& inRelease, UpdateManager::UtcSeconds inNow,
                       std::optional<UpdateManager::UtcSeconds> inReplacedIssued);

} // namespace Corvane::Publish
