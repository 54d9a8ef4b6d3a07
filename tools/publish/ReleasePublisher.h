#pragma once

#include "tools/publish/Release.h"

#include "Corvane/UpdateManager/UtcTime.h"

#include <boost/filesystem/path.hpp>
#include <boost/property_tree/ptree_fwd.hpp>

#include <stdexcept>
#include <string>

namespace Corvane::Publish {

// A release that cannot be published, with the reason for the user.
class PublishError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Writes a static resources tree for one release: the answer the resources
// client asks for at api/resources/<type>/<sku>/windows/latest, and the
// release's files under files/<sku>/<version>/, which the answer's permalinks
// name below the base URL. Any static web server can serve the tree. With
// signing keys, the entry carries a manifest signed by each, issued at the
// time given. One thread at a time.
class ReleasePublisher
{
public:
    explicit ReleasePublisher(Release inRelease, UpdateManager::UtcSeconds inNow = UpdateManager::UtcNow());

    // Checks the release, copies its files and writes the answer; returns the
    // answer's path. Throws PublishError; when the release is refused
    // (expected keys that do not verify, or a signed answer that would be
    // issued before the one it replaces, included), nothing is written.
    boost::filesystem::path Publish();
    // After a signed Publish, the manifest's expiry as RFC 3339; empty otherwise.
    const std::string& Expiry() const { return mExpiry; }

    // The answer, as the resources client reads it.
    boost::property_tree::ptree Answer() const;

    static boost::filesystem::path AnswerPath(const Release& inRelease);
    // Where the release's files are copied: files/<sku>/<version>/.
    static boost::filesystem::path ReleaseFolder(const Release& inRelease);
    // The answer holding the one entry.
    static boost::property_tree::ptree AnswerOf(const boost::property_tree::ptree& inEntry);

private:
    void Check() const;
    void CheckFile(const std::string& inWhat, const std::string& inPath) const;
    std::string Permalink(const std::string& inFile) const;
    boost::property_tree::ptree Entry() const;
    boost::property_tree::ptree Components() const;
    void CopyFiles() const;

    Release mRelease;
    UpdateManager::UtcSeconds mNow;
    std::string mExpiry;
};

} // namespace Corvane::Publish
