#pragma once

#include "Corvane/UpdateManager/TrustFloor.h"

#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <functional>
#include <string>

namespace Corvane::UpdateManager {

// Names one product's state.
struct TrustStateKey {
    std::string type;
    std::string sku;
    std::string affinity;
};

// One small JSON file per product in a folder, {"issued": ..., "installed_version": ...,
// "files": [...]}, holding its TrustFloor. Written to a temporary file that is
// then renamed over the old one, so a reader sees the old or the new state,
// never a part; the rename is tried again while another program (a scanner)
// holds the fresh file.
// Threads: no state of its own; calls for the same product from two threads
// or processes are not ordered (the last rename wins).
class TrustStateStore
{
public:
    // Puts the saved temporary file in place of the old one (a fake in tests).
    using Rename = std::function<void(const boost::filesystem::path& inFrom, const boost::filesystem::path& inTo,
                                      boost::system::error_code& outError)>;

    explicit TrustStateStore(boost::filesystem::path inFolder, Rename inRename = PlainRename);

    // The user's folder for it: Corvane/Updater in the local application data
    // folder; empty when that cannot be named.
    static boost::filesystem::path DefaultFolder();

    // With an empty folder nothing is read or written (logged).
    // The product's floor; an empty one, logged, when the file is missing or unreadable.
    TrustFloor Load(const TrustStateKey& inKey) const;
    // Replaces the product's file, making the folder if needed; false, logged, on failure.
    bool Save(const TrustStateKey& inKey, const TrustFloor& inFloor) const;
    // The product's file: its type, sku and affinity, each with any byte but
    // letters, digits, "." and "-" written as %XX, joined by "_".
    boost::filesystem::path FileOf(const TrustStateKey& inKey) const;

private:
    static void PlainRename(const boost::filesystem::path& inFrom, const boost::filesystem::path& inTo,
                            boost::system::error_code& outError);

    boost::filesystem::path mFolder;
    Rename mRename;
};

} // namespace Corvane::UpdateManager
