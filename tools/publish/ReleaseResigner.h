#pragma once

#include "tools/publish/Release.h"

#include "Corvane/UpdateManager/UtcTime.h"

#include <boost/filesystem/path.hpp>
#include <boost/property_tree/ptree_fwd.hpp>

#include <string>

namespace Corvane::Publish {

// Signs an already published version again, with a new issue time and
// expiry: the published files are hashed again and left as they are, and
// only the answer is rewritten (its "sha256" members and "signed"). A file
// that no longer matches the size, MD5 or SHA-256 the answer gives for it is
// refused: the version must be published again instead, and so is an issue
// time before the answer's own. One thread at a time.
class ReleaseResigner
{
public:
    explicit ReleaseResigner(Release inRelease, UpdateManager::UtcSeconds inNow = UpdateManager::UtcNow());

    // Returns the answer's path. Throws PublishError; on refusal nothing is written.
    boost::filesystem::path Resign();
    // After Resign, the new expiry as RFC 3339.
    const std::string& Expiry() const { return mExpiry; }

private:
    void Check() const;
    void Rehash(boost::property_tree::ptree& ioObject) const;

    Release mRelease;
    UpdateManager::UtcSeconds mNow;
    std::string mExpiry;
};

} // namespace Corvane::Publish
