#pragma once

#include "Corvane/UpdateManager/SignedManifest.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <string>

namespace Corvane::UpdateManager {

// The first member of the answer entry that disagrees with the manifest, by
// its name in the entry: "version", "size", "sha256", "checksum" (the MD5),
// "permalink" (its last segment as written, query, fragment and escapes
// included, against the installer's name) or
// "components" (one to one, in order, each with the same name, kind, hash,
// version, size, sha256, checksum and file); empty when all agree. A member
// missing from the entry disagrees, but for a component's version, read as
// empty. Free function: any thread.
std::string FirstDisagreement(const boost::property_tree::ptree& inEntry, const SignedManifest& inManifest);

} // namespace Corvane::UpdateManager
