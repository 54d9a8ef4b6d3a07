#pragma once

#include "tools/publish/Release.h"

#include <boost/filesystem/path.hpp>
#include <boost/property_tree/ptree.hpp>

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
// name below the base URL. Any static web server can serve the tree.
class ReleasePublisher
{
public:
    explicit ReleasePublisher(Release inRelease);

    // Checks the release, copies its files and writes the answer; returns the
    // answer's path. Throws PublishError.
    boost::filesystem::path Publish();

    // The answer, as the resources client reads it.
    boost::property_tree::ptree Answer() const;

    static boost::filesystem::path AnswerPath(const Release& inRelease);

private:
    void Check() const;
    void CheckFile(const std::string& inWhat, const std::string& inPath) const;
    boost::filesystem::path ReleaseFolder() const;
    std::string Permalink(const std::string& inFile) const;
    boost::property_tree::ptree Entry() const;
    boost::property_tree::ptree Components() const;
    void CopyFiles() const;
    static void WriteJson(const boost::filesystem::path& inPath, const boost::property_tree::ptree& inTree);

    Release mRelease;
};

} // namespace Corvane::Publish
