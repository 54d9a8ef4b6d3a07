#pragma once

#include <boost/filesystem/path.hpp>

#include <string>
#include <utility>
#include <vector>

namespace Corvane::UpdateManager {

// Unpacks a zip package into one folder. Archives that could write outside
// the folder (absolute names, ".." components, links) are refused before
// anything is written, and so is a file without entries; programs keep the
// permission bits a Unix packer recorded.
class ZipExtractor
{
public:
    explicit ZipExtractor(boost::filesystem::path inTarget);

    // True when every entry was unpacked.
    bool Extract(const boost::filesystem::path& inZipPath);

    // Why the last Extract failed.
    const std::string& Error() const { return mError; }

private:
    bool CheckEntries(const boost::filesystem::path& inZipPath);
    bool Unpack(const boost::filesystem::path& inZipPath);
    void RestorePermissions();
    bool Fail(const std::string& inError);

    boost::filesystem::path mTarget;
    std::string mError;
    // Entry names of regular files with the Unix mode their packer recorded.
    std::vector<std::pair<std::string, unsigned>> mFileModes;
};

} // namespace Corvane::UpdateManager
