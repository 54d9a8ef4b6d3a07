#pragma once

#include "Corvane/UpdateManager/UtcTime.h"

#include <boost/filesystem/path.hpp>
#include <boost/property_tree/ptree.hpp>

#include <optional>
#include <string>

namespace Corvane::Publish {

// The signed answer a publication replaces, as its users hold it: each user
// refuses an answer issued before the last one it accepted. Free functions
// without state: any thread.

// The latest "issued" among the signed manifests of the answer's entries;
// none when no entry carries a readable one. The signatures are not checked:
// the folder being published into is the publisher's own.
std::optional<UpdateManager::UtcSeconds> IssuedOfAnswer(const boost::property_tree::ptree& inAnswer);

// IssuedOfAnswer of the answer file; none when there is none or it is not JSON.
std::optional<UpdateManager::UtcSeconds> IssuedOfAnswerFile(const boost::filesystem::path& inPath);

// Throws PublishError, naming the product, the answer replaced, both times and
// the difference, when inIssued is older than inReplaced.
void RequireNotOlder(const std::string& inSku, const boost::filesystem::path& inAnswer,
                     std::optional<UpdateManager::UtcSeconds> inReplaced, UpdateManager::UtcSeconds inIssued);

// "2 d 3 h 4 min 5 s", the leading zero units left out ("45 s", "1 min 0 s").
std::string DurationText(std::chrono::seconds inDuration);

} // namespace Corvane::Publish
